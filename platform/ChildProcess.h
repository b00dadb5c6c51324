#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Starts a program as a child of this process whose life is bound to this one: the child
// asks for a kill signal at its parent's death right after the fork, so it ends when this
// process ends, however that happens (a kill with SIGKILL included), and a child that
// finds its parent gone before it asked ends at once.  A child still running when the
// application object goes is ended with it.  `ended` runs on this thread's event loop once
// the child has ended, whatever ended it.
//
// The parent-death signal follows the thread that starts the child: start children only
// from a thread that lives as long as the program (the main thread).
//
// The process id, 0 when the program could not be started.
qint64 startChildProcess(const QString& program, const QStringList& arguments,
                         std::function<void()> ended = {});
