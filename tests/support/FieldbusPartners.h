#pragma once

// What stands around the main program's fieldbus part when the test plays the main
// program: the real messenger, with a record of the telegrams that went out; the
// instrument manager's fieldbus questions, answered from two fixed instruments and the
// real setup manager; and recorders in place of the run cycle, the device windows and the
// fieldbus-start progress window.

#include "comm/FieldbusCommunicationClass.h"
#include "comm/FieldbusTransportClass.h"
#include "comm/LegacyDeviceCommunication.h"
#include "data/RecordArrays.h"
#include "data/SetupManagerClass.h"

#include <QByteArrayList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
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

// Two Velocor K4 of the template's catalogue, logging, at bus addresses 1 and 2.
class TTwoVelocors final : public TFieldbusInstrumentSource
{
public:
    explicit TTwoVelocors(TSetupManager& setupManager) : setups(setupManager) {}

    // Once the database is open.
    void load()
    {
        const qint64 deviceType = setups.getDeviceTypeId(QStringLiteral("Velocor K4"));
        for (const int address : {1, 2}) {
            auto instrument = std::make_unique<TInstrumentInformation>();
            instrument->ID = 10 + address;
            instrument->DEVICETYPE_ID = deviceType;
            instrument->OPERATION_MODE = qint32(OperationMode::Logging);
            instrument->DESCRIPTION = QStringLiteral("Velocor Platz %1").arg(address);
            instrument->SERIAL_NUMBER = QStringLiteral("VK4-000%1").arg(address);
            instrument->FIELDBUS_ADDRESS = address;
            instrument->setUseFieldbus(true);
            instruments.push_back(std::move(instrument));
        }
    }

    bool hasFieldbusInstruments() override { return !instruments.empty(); }
    void getFieldbusInstruments(TInstrumentsDataArray& list) override { assignClones(list, instruments); }
    QString getDeviceTypeName(qint64 deviceTypeId) override { return setups.getDeviceTypeName(deviceTypeId); }
    bool getDeviceConfiguration(const TSetupInformation& setup,
                                TDeviceConfigInformation& configuration) override
    {
        return setups.getDeviceConfiguration(setup, configuration);
    }

private:
    TSetupManager& setups;
    TInstrumentsDataArray instruments;
};

// The run cycle is not what this test follows: every device waits in the step a run
// begins with, which the poll asks in every cycle.
class TWaitingRunCycle final : public TFieldbusRunCycle
{
public:
    void setFirstCycleStep(qint32 step) override { firstStep = step; }
    void setUpInstrumentCycle(tZentrifugendaten& device) override { device.cycleStep = firstStep; }
    void executeInstrumentCycle(tZentrifugendaten&) override {}
    void processDeviceBarcode(tZentrifugendaten&) override {}

private:
    qint32 firstStep = 0;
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

// The end of every poll cycle, where the device windows would be refreshed.
class TCycleEndRecorder final : public TFieldbusDeviceWindows
{
public:
    void refreshFieldbusPanelWindows() override { cycleEnded(); }
    void refreshFieldbusDetailedWindow() override { cycleEnded(); }

    std::function<void()> OnCycleEnd;

private:
    void cycleEnded()
    {
        if (OnCycleEnd)
            OnCycleEnd();
    }
};

class TProgressRecorder final : public TFieldbusStartProgress
{
public:
    void Fortschrittsanzeige_einrichten(const QString& heading, const QString& info) override
    {
        events.push_back(heading + QStringLiteral(" / ") + info);
        gauge = 0;
    }
    void Fortschrittsanzeige_update(const QString& info) override
    {
        events.push_back(info);
        gauge = 0;
    }
    void Fortschrittsanzeige_anpassen(double share) override { gauge = std::min(100.0, gauge + share); }
    void Fortschrittsanzeige_maximieren() override { gauge = 100; }
    void show() override { events.push_back(QStringLiteral("shown")); }
    void hide() override { events.push_back(QStringLiteral("hidden")); }

    std::vector<QString> events;
    double gauge = 0;
};
