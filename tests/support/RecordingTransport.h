#pragma once

// The real messenger of the main program's fieldbus road, with a record of the telegrams
// that went out.

#include "comm/FieldbusTransportClass.h"
#include "comm/LegacyDeviceCommunication.h"

#include <QByteArrayList>
#include <utility>
#include <vector>

struct TSentTelegram
{
    int address = 0;
    // "aa" and the command, as the centrifuge reads it ("01Z0").
    QByteArray payload;
};

class TRecordingTransport final : public TFieldbusTransport
{
public:
    TRecordingTransport()
    {
        messenger.OnMessage = [this](const QByteArray& text, double number, int key, MessageHandle sender) {
            if (OnMessage)
                OnMessage(text, number, key, sender);
        };
    }

    MessageHandle ownHandle() const override { return messenger.ownHandle(); }

    void send(MessageHandle target, BroadcastKey key, const QByteArray& text) override
    {
        if (key == BroadcastKey::BusTelegram)
            record(text);
        messenger.send(target, key, text);
    }

    // The telegrams sent since the last call, oldest first.
    std::vector<TSentTelegram> takeTelegrams() { return std::exchange(telegrams, {}); }

private:
    void record(const QByteArray& framed)
    {
        const QByteArray text = framed.mid(1, framed.size() - 2);
        if (const auto header = readTelegramHeader(text))
            telegrams.push_back({header->address, answerPayload(text)});
    }

    TBroadcastTransport messenger;
    std::vector<TSentTelegram> telegrams;
};
