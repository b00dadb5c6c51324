/*
 * Posts window-style messages as Qt events of a single type, registered at first use.
 */
#include "platform/PostedMessage.h"

#include <QCoreApplication>

QEvent::Type TPostedMessage::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void postWindowMessage(const QPointer<QObject>& receiver, quint32 msg, quint64 wParam, qint64 lParam)
{
    // QPointer turns null once the receiver is destroyed; postEvent takes ownership of the new
    // event.
    if (receiver)
        QCoreApplication::postEvent(receiver.data(), new TPostedMessage(msg, wParam, lParam));
}
