#include "comm/Execfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The program runs in a session of its own, as a detached program does, with the signal
// dispositions and mask of a fresh process.  posix_spawn neither copies the caller's page
// tables nor leaves its memory shared copy-on-write: a fork of a large program stalls it for
// as long as the copy takes and then makes every page it writes fault once more, which on a
// loaded, virtualised machine held the main thread for seconds.
qint64 spawnDetached(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failure = posix_spawn(&child, argv.front(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0)
        return 0;
    // The program stays this process's child; its end is waited for, so that it never
    // lingers as a zombie.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return child;
}

} // namespace

QString TExecFile::siblingProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

bool TExecFile::Execute()
{
    processId = 0;
    // A relative name would be looked up along PATH: only a program we name exactly starts.
    if (QDir::isAbsolutePath(CommandLine))
        processId = spawnDetached(CommandLine, Parameters);
    if (processId != 0)
        return true;
    if (OnFail)
        OnFail(*this);
    return false;
}
