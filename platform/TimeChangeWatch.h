#pragma once

#include <QObject>

class QSocketNotifier;

// The system's notice that its wall clock was set: a timer on the real-time clock that
// the kernel cancels whenever the clock is changed discontinuously.  Without that kind of
// timer (another kernel) the watch stays silent.
class TTimeChangeWatch : public QObject
{
    Q_OBJECT

public:
    explicit TTimeChangeWatch(QObject* parent = nullptr);
    ~TTimeChangeWatch() override;

    bool isWatching() const { return fd >= 0; }

signals:
    void timeChanged();

private:
    void arm();
    void onReadable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
};
