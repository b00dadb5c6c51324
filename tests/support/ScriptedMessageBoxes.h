#pragma once

#include "platform/MessageBoxes.h"

#include <deque>
#include <vector>

// Stands in for the message boxes while it lives: answers them from a script and keeps
// what was shown.  A box without a scripted answer is answered as closed.
class TScriptedMessageBoxes : public TMessageBoxes
{
public:
    struct TShown
    {
        TMessageKind kind;
        QString text;
        TMessageButtons buttons;
        // The button that Enter presses.
        TMessageAnswer defaultAnswer;
    };

    TScriptedMessageBoxes() { installMessageBoxes(this); }
    ~TScriptedMessageBoxes() override { installMessageBoxes(nullptr); }
    TScriptedMessageBoxes(const TScriptedMessageBoxes&) = delete;
    TScriptedMessageBoxes& operator=(const TScriptedMessageBoxes&) = delete;

    void answer(TMessageAnswer next) { script.push_back(next); }

    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons,
                        TMessageAnswer defaultAnswer) override
    {
        shown.push_back({kind, text, buttons, defaultAnswer});
        if (script.empty())
            return closingAnswer(buttons);
        const TMessageAnswer next = script.front();
        script.pop_front();
        return next;
    }

    std::vector<TShown> shown;

private:
    std::deque<TMessageAnswer> script;
};
