#pragma once

#include "platform/PostedMessage.h"

#include <QCoreApplication>
#include <QObject>
#include <ostream>
#include <utility>
#include <vector>

// A window that keeps the window messages posted to it, in the order posted.
class TRecordingWindow : public QObject
{
public:
    struct TMessage
    {
        quint32 msg;
        quint64 wParam;
        qint64 lParam;
        bool operator==(const TMessage&) const = default;
        friend void PrintTo(const TMessage& m, std::ostream* out)
        {
            *out << '{' << m.msg << ", " << m.wParam << ", " << m.lParam << '}';
        }
    };

    // Delivers what was posted and hands it over.
    std::vector<TMessage> take()
    {
        QCoreApplication::sendPostedEvents(this);
        return std::exchange(messages, {});
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != TPostedMessage::eventType())
            return QObject::event(event);
        const auto* message = static_cast<TPostedMessage*>(event);
        messages.push_back({message->msg, message->wParam, message->lParam});
        return true;
    }

private:
    std::vector<TMessage> messages;
};
