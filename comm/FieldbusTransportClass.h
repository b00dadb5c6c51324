#pragma once

#include "comm/Brdcast.h"
#include "comm/BroadcastKey.h"

#include <QByteArray>

// The road between the main program and the fieldbus interface program: telegrams go
// out as messages with key 120, answers and the interface's own messages come back.
class TFieldbusTransport
{
public:
    virtual ~TFieldbusTransport() = default;

    // The handle that the interface program is started with and answers to.
    virtual MessageHandle ownHandle() const = 0;
    virtual void send(MessageHandle target, BroadcastKey key, const QByteArray& text) = 0;

    // Every message that arrives, with its sender.
    Tlisten OnMessage;
};

// The road through the main window's messenger (`Transmitter`).
class TBroadcastTransport final : public TFieldbusTransport
{
public:
    TBroadcastTransport();

    MessageHandle ownHandle() const override { return Transmitter.OwnHandle(); }
    void send(MessageHandle target, BroadcastKey key, const QByteArray& text) override;

private:
    TBroadcast Transmitter;
};
