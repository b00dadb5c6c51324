#include "platform/OneShotTimer.h"

#include <QtDebug>
#include <exception>

TQtOneShotTimer::TQtOneShotTimer()
{
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (!OnTimer)
            return;
        // An exception that left a timer's handler would end the program.
        try {
            OnTimer();
        } catch (const std::exception& e) {
            qWarning("timer handler failed: %s", e.what());
        }
    });
}
