#pragma once

#include "virtual/velocor/ProgramShell.h"
#include "virtual/velocor/Zf_Data.h"

#include <QStringList>
#include <deque>

// Records the boxes and the program's end, and answers questions and input boxes from a
// script, so nothing blocks.
class TScriptedShell : public Velocor::TProgramShell
{
public:
    struct TInputRequest
    {
        QString caption;
        QString prompt;
        QString value;
        int maxLength = 0;
    };

    void showError(const QString& text) override { errors.append(text); }
    bool askYesNo(const QString& text) override
    {
        questions.append(text);
        return answerYes;
    }
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value,
                                     int maxLength) override
    {
        inputRequests.push_back({caption, prompt, value, maxLength});
        if (inputs.empty())
            return std::nullopt;
        const auto input = inputs.front();
        inputs.pop_front();
        return input;
    }
    void endProgram() override { ++ended; }

    QStringList errors;
    QStringList questions;
    bool answerYes = false;
    std::deque<std::optional<QString>> inputs; // nullopt: Cancel
    std::vector<TInputRequest> inputRequests;
    int ended = 0;
};

// A centrifuge at bus address 5.
inline Velocor::TZentrifuge centrifugeAt5()
{
    Velocor::TZentrifuge centrifuge;
    centrifuge.setBusAddress(5);
    return centrifuge;
}

// Switched on, lid closed: ready to start.
inline Velocor::TZentrifuge readyCentrifuge()
{
    Velocor::TZentrifuge centrifuge = centrifugeAt5();
    centrifuge.switchOnOff();
    centrifuge.closeLid();
    return centrifuge;
}
