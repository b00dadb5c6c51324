#pragma once

// What the end-to-end tests put around the main program's fieldbus road: the real
// messenger, with a record of the telegrams that went out, and a recorder between the poll
// and the run cycle.

#include "comm/FieldbusPollCycleClass.h"
#include "comm/FieldbusTransportClass.h"
#include "comm/LegacyDeviceCommunication.h"

#include <QByteArrayList>
#include <functional>
#include <map>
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

// Between the poll and the run cycle: notes which devices the poll has read and the
// barcodes that arrived since the last look, so that a test can tell an input that a
// centrifuge never took from one that the poll has not read yet.
class TPollReadRecorder final : public TFieldbusRunCycle
{
public:
    // `cycleStartMs`: when the cycle under way started.
    TPollReadRecorder(TFieldbusRunCycle& runCycle, std::function<qint64()> startOfCycle)
        : target(runCycle), cycleStartMs(std::move(startOfCycle))
    {}

    void setFirstCycleStep(qint32 step) override { target.setFirstCycleStep(step); }
    void setUpInstrumentCycle(tZentrifugendaten& device) override { target.setUpInstrumentCycle(device); }
    // The poll hands a device on once it has taken all of its answers of the cycle.
    void executeInstrumentCycle(tZentrifugendaten& device) override
    {
        readCycles[device.busAddress] = cycleStartMs();
        target.executeInstrumentCycle(device);
    }
    void interruptInstrumentCycle(tZentrifugendaten& device, TBusStopCause cause) override
    {
        target.interruptInstrumentCycle(device, cause);
    }
    void processDeviceBarcode(tZentrifugendaten& device) override
    {
        barcodes[device.busAddress] << device.barcodeText;
        target.processDeviceBarcode(device);
    }

    // By bus address, the start of the cycle that read the device, since the last call.
    std::map<int, qint64> takeReadCycles() { return std::exchange(readCycles, {}); }
    // By bus address, the barcodes that arrived since the last call.
    std::map<int, QByteArrayList> takeBarcodes() { return std::exchange(barcodes, {}); }

private:
    TFieldbusRunCycle& target;
    std::function<qint64()> cycleStartMs;
    std::map<int, qint64> readCycles;
    std::map<int, QByteArrayList> barcodes;
};
