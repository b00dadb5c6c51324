#pragma once

#include "platform/MessageBoxes.h"

#include <deque>
#include <vector>

// Stands in for the message boxes while it lives: answers them from a script and keeps
// what was shown.  A box without a scripted answer gets what Escape would give (Cancel,
// else No, else OK).
class TScriptedMessageBoxes : public TMessageBoxes
{
public:
    struct TShown
    {
        TMessageKind kind;
        QString text;
        TMessageButtons buttons;
    };

    TScriptedMessageBoxes() { installMessageBoxes(this); }
    ~TScriptedMessageBoxes() override { installMessageBoxes(nullptr); }
    TScriptedMessageBoxes(const TScriptedMessageBoxes&) = delete;
    TScriptedMessageBoxes& operator=(const TScriptedMessageBoxes&) = delete;

    void answer(TMessageAnswer next) { script.push_back(next); }

    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons) override
    {
        shown.push_back({kind, text, buttons});
        if (script.empty())
            return escapeAnswer(buttons);
        const TMessageAnswer next = script.front();
        script.pop_front();
        return next;
    }

    std::vector<TShown> shown;

private:
    static TMessageAnswer escapeAnswer(TMessageButtons buttons)
    {
        switch (buttons) {
        case TMessageButtons::Ok:
            return TMessageAnswer::Ok;
        case TMessageButtons::YesNo:
            return TMessageAnswer::No;
        default:
            return TMessageAnswer::Cancel;
        }
    }

    std::deque<TMessageAnswer> script;
};
