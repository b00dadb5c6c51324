/*
 * Holds the single-instance lock and, once it is taken, a messenger whose handle is published in
 * the lock, so that a second start can read that handle and send the running instance a request to
 * come to the front.
 */
#include "ui/main/RunningInstanceClass.h"

#include "comm/BroadcastKey.h"

TRunningInstance::TRunningInstance(const QString& programName) : lock(programName) {}

TRunningInstance::~TRunningInstance() = default;

bool TRunningInstance::tryAcquire(std::function<void()> bringToFront)
{
    if (!lock.tryAcquire())
        return false;
    // A repeated successful call keeps the first messenger, and with it the first callback.
    if (!messenger) {
        // Other programs' messages to all reach this messenger too: only the request counts.
        messenger = std::make_unique<LocalMessenger>(
            [show = std::move(bringToFront)](quint32 key, MessageHandle, const QByteArray&) {
                if (key == quint32(BroadcastKey::ShowRunningProgram) && show)
                    show();
            });
        lock.publishMessenger(messenger->handle());
    }
    return true;
}

bool TRunningInstance::askRunningInstanceToShow() const
{
    const MessageHandle running = lock.publishedMessenger();
    // Zero means no handle was published, so there is no instance to ask.
    if (running == 0)
        return false;
    const LocalMessenger sender([](quint32, MessageHandle, const QByteArray&) {});
    return sender.sendTo(running, quint32(BroadcastKey::ShowRunningProgram),
                         QByteArray(messageRecordSize, '\0'));
}
