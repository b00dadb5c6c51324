#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Starts a program as a child of this process whose life is bound to this one, without
// copying this process: a fork of a large program stalls its thread for as long as the copy
// of its page tables takes, and afterwards every page it writes faults once more, which on
// a loaded machine held the poll cycles back.  The child (a program of ours that calls
// `endWithStartingProgram` first thing) ends when this process ends, however that happens
// (a kill with SIGKILL included).  A child still running when the application object goes
// is ended with it, and then nobody is told.  Otherwise `ended` runs on the event loop once
// the child has ended, whatever ended it.
//
// Start children only from the main thread, with the application object made: the
// parent-death signal follows the thread that starts the child, and the end is told on
// the main thread's event loop.
//
// The process id, 0 when the program could not be started.
qint64 startChildProcess(const QString& program, const QStringList& arguments,
                         std::function<void()> ended = {});

// Ends a child that `startChildProcess` started and that has not been reaped yet; any other
// process id is left alone.
void endChildProcess(qint64 process);

// For a program started by `startChildProcess`: asks for a kill at its starter's death, and
// ends at once when the starter is already gone.  Does nothing in a program started
// otherwise (by hand, say).
void endWithStartingProgram();
