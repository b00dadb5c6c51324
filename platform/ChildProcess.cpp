#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <set>
#include <system_error>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Tells a child which process started it, so that it can tell whether its starter died
// before it asked to be ended with it.
constexpr char starterVariable[] = "QUORLANE_STARTING_PROCESS";

// Reaps the child once it has ended.
void waitForEnd(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits until the child has ended without reaping it, so that its process id stays its own
// (and a kill cannot reach another process) until it is reaped.
void waitForEndUnreaped(pid_t child)
{
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

// Waits for the children's ends on threads of their own and reports them on the event loop.
// When the application object goes, it ends those still running, as their parent-death
// signal would a moment later, and tells nobody.  A child is reaped only under the lock, so
// a process id in `running` is always a child of ours.
class TChildKeeper final : public QObject
{
public:
    using QObject::QObject;

    ~TChildKeeper() override
    {
        std::unique_lock lock(mutex);
        closing = true;
        for (const pid_t child : running)
            ::kill(child, SIGKILL);
        idle.wait(lock, [this] { return waiters == 0; });
    }

    // False when no thread could be made to wait for the child.
    bool watch(pid_t child, std::function<void()> ended)
    {
        const std::lock_guard lock(mutex);
        try {
            std::thread([this, child, ended = std::move(ended)]() mutable { report(child, std::move(ended)); })
                .detach();
        } catch (const std::system_error&) {
            return false;
        }
        running.insert(child);
        ++waiters;
        return true;
    }

    void end(pid_t child)
    {
        const std::lock_guard lock(mutex);
        if (running.count(child) != 0)
            ::kill(child, SIGKILL);
    }

private:
    void report(pid_t child, std::function<void()> ended)
    {
        waitForEndUnreaped(child);
        const std::lock_guard lock(mutex);
        running.erase(child);
        waitForEnd(child);
        if (!closing && ended)
            QMetaObject::invokeMethod(this, std::move(ended), Qt::QueuedConnection);
        --waiters;
        idle.notify_all();
    }

    std::mutex mutex;
    std::condition_variable idle;
    std::set<pid_t> running;
    int waiters = 0;
    bool closing = false;
};

TChildKeeper* childKeeper()
{
    static QPointer<TChildKeeper> keeper;
    if (!keeper && QCoreApplication::instance())
        keeper = new TChildKeeper(QCoreApplication::instance());
    return keeper;
}

// This process's environment with the starter's process id in place of any inherited one.
std::vector<QByteArray> childEnvironment()
{
    const QByteArray prefix = QByteArray(starterVariable) + '=';
    std::vector<QByteArray> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!QByteArray(*entry).startsWith(prefix))
            entries.emplace_back(*entry);
    }
    entries.push_back(prefix + QByteArray::number(qint64(::getpid())));
    return entries;
}

std::vector<char*> pointersOf(std::vector<QByteArray>& texts)
{
    std::vector<char*> pointers;
    for (QByteArray& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn shares the address space until the exec instead of copying it; the child
// starts with the signal dispositions and mask of a fresh process.
pid_t spawn(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> argumentTexts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        argumentTexts.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> environmentTexts = childEnvironment();
    const std::vector<char*> argv = pointersOf(argumentTexts);
    const std::vector<char*> envp = pointersOf(environmentTexts);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failure = posix_spawn(&child, argv.front(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? child : 0;
}

} // namespace

qint64 startChildProcess(const QString& program, const QStringList& arguments, std::function<void()> ended)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const pid_t child = spawn(program, arguments);
    if (child == 0)
        return 0;
    TChildKeeper* keeper = childKeeper();
    if (keeper && keeper->watch(child, std::move(ended)))
        return child;
    // Nobody could be told of its end, which a caller relies on: the start counts as failed.
    ::kill(child, SIGKILL);
    waitForEnd(child);
    return 0;
}

void endChildProcess(qint64 process)
{
    if (TChildKeeper* keeper = childKeeper())
        keeper->end(pid_t(process));
}

void endWithStartingProgram()
{
    const QByteArray starter = qgetenv(starterVariable);
    if (starter.isEmpty())
        return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (qint64(::getppid()) != starter.toLongLong())
        ::_exit(EXIT_FAILURE);
}
