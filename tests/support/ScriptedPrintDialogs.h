#pragma once

#include "ui/main/PrintDialogClass.h"

#include <deque>

// Stands in for the print dialog while it lives: answers print (true) or cancel from a
// script, and counts the dialogs shown.  A dialog without a scripted answer is cancelled.
class TScriptedPrintDialogs : public TPrintDialogs
{
public:
    TScriptedPrintDialogs() { installPrintDialogs(this); }
    ~TScriptedPrintDialogs() override { installPrintDialogs(nullptr); }
    TScriptedPrintDialogs(const TScriptedPrintDialogs&) = delete;
    TScriptedPrintDialogs& operator=(const TScriptedPrintDialogs&) = delete;

    void answer(bool print) { script.push_back(print); }

    bool execute(TPrinter&, QWidget*) override
    {
        ++shown;
        if (script.empty())
            return false;
        const bool print = script.front();
        script.pop_front();
        return print;
    }

    int shown = 0;

private:
    std::deque<bool> script;
};
