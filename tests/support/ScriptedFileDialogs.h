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

    void answer(const QString& path) { script.emplace_back(path); }
    void cancel() { script.emplace_back(std::nullopt); }

    std::optional<QString> choose(TFileDialogKind kind, QWidget*, const TFileDialogRequest& request) override
    {
        shown.push_back({kind, request});
        if (script.empty())
            return std::nullopt;
        const std::optional<QString> next = script.front();
        script.pop_front();
        return next;
    }

    std::vector<TShown> shown;

private:
    std::deque<std::optional<QString>> script;
};
