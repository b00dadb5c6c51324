#pragma once

#include "ui/main/FileDialogsClass.h"

#include <deque>
#include <vector>

// Stands in for the open and save dialogs while it lives: answers each with the next
// scripted path (with the filter the dialog showed first, unless another is scripted) or
// Cancel, and keeps what each dialog was asked.  A dialog without a scripted answer is
// cancelled.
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

    // Filter 0: the one the dialog showed first.
    void answer(const QString& path, int filterIndex = 0)
    {
        script.emplace_back(TFileChoice{path, filterIndex});
    }
    void cancel() { script.emplace_back(std::nullopt); }

    std::optional<TFileChoice> choose(TFileDialogKind kind, QWidget*,
                                      const TFileDialogRequest& request) override
    {
        shown.push_back({kind, request});
        if (script.empty())
            return std::nullopt;
        const std::optional<TFileChoice> next = script.front();
        script.pop_front();
        if (!next)
            return std::nullopt;
        TFileChoice choice = *next;
        if (choice.filterIndex == 0)
            choice.filterIndex = request.filterIndex;
        return choice;
    }

    std::vector<TShown> shown;

private:
    std::deque<std::optional<TFileChoice>> script;
};
