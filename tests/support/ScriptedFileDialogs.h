#pragma once

#include "ui/main/FileDialogsClass.h"

#include <deque>
#include <vector>

// Stands in for the open and save dialogs while it lives: answers each with the next
// scripted path or Cancel, and keeps what each dialog was asked.  A dialog without a
// scripted answer is cancelled.
class TScriptedFileDialogs : public TFileDialogs
{
public:
    struct TShown
    {
        TFileDialogKind kind;
        TFileDialogRequest request;
    };

    TScriptedFileDialogs() { installFileDialogs(this); }
    ~TScriptedFileDialogs() override { installFileDialogs(nullptr); }
    TScriptedFileDialogs(const TScriptedFileDialogs&) = delete;
    TScriptedFileDialogs& operator=(const TScriptedFileDialogs&) = delete;

    // The filter index 0 keeps the one the dialog showed first.
    void answer(const QString& path, int filterIndex = 0) { script.push_back({path, filterIndex}); }
    void cancel() { script.push_back({std::nullopt, 0}); }

    std::optional<QString> choose(TFileDialogKind kind, QWidget*, TFileDialogRequest& request) override
    {
        shown.push_back({kind, request});
        if (script.empty())
            return std::nullopt;
        const TAnswer next = script.front();
        script.pop_front();
        if (next.path && next.filterIndex > 0)
            request.filterIndex = next.filterIndex;
        return next.path;
    }

    std::vector<TShown> shown;

private:
    struct TAnswer
    {
        std::optional<QString> path;
        int filterIndex;
    };
    std::deque<TAnswer> script;
};
