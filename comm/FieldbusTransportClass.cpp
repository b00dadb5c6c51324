/*
 * Passes every message the messenger receives on to OnMessage, and sends text under a key to a
 * target by filling the messenger's fields, then calling Send.
 */
#include "comm/FieldbusTransportClass.h"

TBroadcastTransport::TBroadcastTransport()
{
    Transmitter.OnBroadcastMsg = [this](const QByteArray& text, double number, int key,
                                        MessageHandle sender) {
        // With no OnMessage set, the message is dropped.
        if (OnMessage)
            OnMessage(text, number, key, sender);
    };
}

void TBroadcastTransport::send(MessageHandle target, BroadcastKey key, const QByteArray& text)
{
    Transmitter.TargetHandle = target;
    Transmitter.Key = quint32(key);
    Transmitter.OutText = text;
    // The messenger's fields persist between sends, so the number is reset to keep an earlier
    // value from going along.
    Transmitter.OutData = 0;
    Transmitter.Send();
}
