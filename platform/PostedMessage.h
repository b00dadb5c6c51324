#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

// The first message number of the program's own window messages.
constexpr quint32 WM_USER = 1024;

// A window message posted to a receiver that registered itself: the receiver's event loop
// hands it over once the current handler has returned, never inside it.
class TPostedMessage : public QEvent
{
public:
    TPostedMessage(quint32 msg, quint64 wParam, qint64 lParam)
        : QEvent(eventType()), msg(msg), wParam(wParam), lParam(lParam)
    {}

    static QEvent::Type eventType();

    const quint32 msg;
    const quint64 wParam;
    const qint64 lParam;
};

// Nothing happens when no receiver registered or it is gone.
void postWindowMessage(const QPointer<QObject>& receiver, quint32 msg, quint64 wParam, qint64 lParam);
