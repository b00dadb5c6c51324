#pragma once

#include "virtual/bridgmar/ProgramShell.h"

#include <QByteArray>
#include <QStringList>

// Telegrams as the main program frames them, built here without Bridgmar's own code.
inline QByteArray checksumOf(const QByteArray& body)
{
    quint8 sum = 0;
    for (const char c : body)
        sum ^= quint8(c);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

inline QByteArray framed(const QByteArray& body)
{
    return '\x02' + body + checksumOf(body) + '\x03';
}

inline const QByteArray ACK(1, '\x06');
inline const QByteArray ENQ(1, '\x05');

// Records boxes and the program's end instead of showing or doing them.
class TRecordingShell : public Bridgmar::TProgramShell
{
public:
    void showError(const QString& text) override { errors.append(text); }
    void endProgram() override { ++ended; }

    QStringList errors;
    int ended = 0;
};
