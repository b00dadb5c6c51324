#include "platform/ChildProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The parent of the children: when the application object goes, it ends those still
// running, as their parent-death signal would a moment later, and tells nobody.
class TChildKeeper final : public QObject
{
public:
    using QObject::QObject;

    ~TChildKeeper() override
    {
        for (QProcess* child : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->disconnect();
            child->kill();
            child->waitForFinished();
        }
    }
};

QObject* childKeeper()
{
    static QPointer<QObject> keeper;
    if (!keeper && QCoreApplication::instance())
        keeper = new TChildKeeper(QCoreApplication::instance());
    return keeper;
}

} // namespace

qint64 startChildProcess(const QString& program, const QStringList& arguments, std::function<void()> ended)
{
    auto* process = new QProcess(childKeeper());
    process->setProgram(program);
    process->setArguments(arguments);
    // The child writes where this program writes; nothing collects its output here.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(EXIT_FAILURE);
    });
    QObject::connect(process, &QProcess::finished, process, [process, ended = std::move(ended)] {
        process->deleteLater();
        if (ended)
            ended();
    });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return 0;
    }
    return process->processId();
}
