#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// The files of one folder that a program closes after writing them, as the kernel tells of
// them (inotify), from the making of the object on.  A file written under its own name is
// whole once its writer has closed it: what another hand does to it before then, the writer
// may write over in the next moment.  The folder must exist.
class TClosedFileWatch
{
public:
    explicit TClosedFileWatch(const QString& folder) : descriptor(inotify_init1(IN_CLOEXEC))
    {
        watching = descriptor >= 0 &&
                   inotify_add_watch(descriptor, QFile::encodeName(folder).constData(), IN_CLOSE_WRITE) >= 0;
    }
    ~TClosedFileWatch()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    TClosedFileWatch(const TClosedFileWatch&) = delete;
    TClosedFileWatch& operator=(const TClosedFileWatch&) = delete;

    bool isWatching() const { return watching; }

    // The name of the next file closed after writing; empty when none was closed within the
    // bound.
    QString awaitClosed(const QDeadlineTimer& bound)
    {
        while (watching && closed.isEmpty()) {
            pollfd ready{descriptor, POLLIN, 0};
            const int answer = ::poll(&ready, 1, int(bound.remainingTime()));
            if (answer == 0 || (answer < 0 && errno != EINTR))
                return {};
            if (answer > 0)
                readEvents();
        }
        return closed.isEmpty() ? QString() : closed.takeFirst();
    }

private:
    void readEvents()
    {
        alignas(inotify_event) char buffer[4096];
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
                closed << QFile::decodeName(event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }

    const int descriptor;
    bool watching = false;
    QStringList closed;
};
