#include "platform/TimeChangeWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

TTimeChangeWatch::TTimeChangeWatch(QObject* parent) : QObject(parent)
{
    fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TTimeChangeWatch::onReadable);
    arm();
}

TTimeChangeWatch::~TTimeChangeWatch()
{
    if (fd >= 0)
        ::close(fd);
}

// An absolute expiry far in the future, cancelled by the kernel when the clock is set.
void TTimeChangeWatch::arm()
{
    itimerspec far{};
    far.it_value.tv_sec = INT32_MAX;
    timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

void TTimeChangeWatch::onReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
        // A cancelled timer must be armed again to hear of the next change.
        arm();
        emit timeChanged();
    }
}
