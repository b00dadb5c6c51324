#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starts another program and does not wait for it. The program is named by its absolute
// path and gets its arguments as a list: no shell and no joined command line stand
// between the caller and the program.  It stays a child of this program and ends with it,
// even when this program is killed (`startChildProcess`).
class TExecFile
{
public:
    // The absolute path of the executable `name` in this program's own folder.
    static QString siblingProgram(const QString& name);

    // True when the program was started; otherwise OnFail runs and the result is false.
    bool Execute();

    // The process id of the last start, 0 after a failed one.
    qint64 ProcessId() const { return processId; }

    QString CommandLine;
    QStringList Parameters;
    std::function<void(TExecFile& sender)> OnFail;
    // Runs from the event loop once the program of this start has ended, whatever ended it.
    std::function<void()> OnEnded;

private:
    qint64 processId = 0;
};
