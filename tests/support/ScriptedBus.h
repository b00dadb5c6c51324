#pragma once

#include "comm/ComPortClass.h"
#include "comm/FieldbusSearchPartnersClass.h"
#include "comm/FieldbusTelegramLayerClass.h"
#include "comm/FieldbusTransportClass.h"
#include "data/ProgramConfigurationClass.h"
#include "platform/OneShotTimer.h"
#include "tests/support/ManualTimer.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <deque>
#include <vector>

// The telegram layer with everything around it scripted: the interface program, the
// serial port, the timers and the pause. Nothing waits on the wall clock.

class TScriptedComPort final : public TComPort
{
public:
    bool isOpen() const override { return open; }
    void write(const QByteArray& bytes) override
    {
        if (open)
            written << bytes;
    }

    bool open = true;
    QByteArrayList written;
};

// The interface program's side. Each telegram sent gets the next reply of the script,
// delivered from the event loop as a real answer arrives; with the script empty nothing
// answers and the test drives the timers itself.
class TScriptedInterface final : public TFieldbusTransport
{
public:
    // A handle of a process that is not this test's.
    static constexpr MessageHandle handle = 4242 * messengersPerProcess + 3;

    struct Reply
    {
        QByteArray text;     // arrives with key 121
        bool silent = false; // nothing arrives: the answer time runs out
    };
    struct Message
    {
        MessageHandle target;
        BroadcastKey key;
        QByteArray text;
    };

    TScriptedInterface(TManualTimer& answerTimer, TManualTimer& receiveTimer)
        : answerTimer(answerTimer), receiveTimer(receiveTimer)
    {}

    MessageHandle ownHandle() const override { return 77 * messengersPerProcess; }

    void send(MessageHandle target, BroadcastKey key, const QByteArray& text) override
    {
        sent.push_back({target, key, text});
        if (key != BroadcastKey::BusTelegram)
            return;
        if (script.empty() && acknowledgeCommands && isCommand(text))
            answer(QByteArray(1, FieldbusControl::ACK));
        if (script.empty())
            return;
        const Reply reply = script.front();
        script.pop_front();
        ++pending;
        QTimer::singleShot(0, &context, [this, reply] {
            --pending;
            if (reply.silent)
                answerTimer.fire();
            else
                deliver(BroadcastKey::BusAnswer, reply.text);
        });
    }

    // A message from `from` arrives, and its receive interval ends.
    void deliver(BroadcastKey key, const QByteArray& text, MessageHandle from = handle)
    {
        if (OnMessage)
            OnMessage(text, 0, int(key), from);
        receiveTimer.fire();
    }

    void answer(const QByteArray& text) { script.push_back({text, false}); }
    // One reply per telegram; an empty one stays quiet.
    void answerInTurn(const QByteArrayList& replies)
    {
        for (const QByteArray& reply : replies)
            script.push_back({reply, reply.isEmpty()});
    }
    void stayQuiet(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            script.push_back({{}, true});
    }

    // The framed telegrams, in the order sent.
    QByteArrayList telegrams() const
    {
        QByteArrayList list;
        for (const Message& message : sent) {
            if (message.key == BroadcastKey::BusTelegram)
                list << message.text;
        }
        return list;
    }

    std::deque<Reply> script;
    std::vector<Message> sent;
    int pending = 0;
    // With nothing scripted, every command is acknowledged as a device would.
    bool acknowledgeCommands = false;

private:
    // STX, two address digits, then the class digit.
    static bool isCommand(const QByteArray& telegram)
    {
        return telegram.size() > 3 && telegram[3] == '0' + TelegramClass::Command;
    }

    TManualTimer& answerTimer;
    TManualTimer& receiveTimer;
    QObject context;
};

class TRecordingPoll final : public TFieldbusPollHandler
{
public:
    void processDeviceAnswer(tZentrifugendaten& device) override
    {
        answered.push_back(device.busAddress);
        if (onAnswer)
            onAnswer(device);
    }
    void continueWithNextDevice() override
    {
        ++continued;
        if (onContinue)
            onContinue();
    }

    std::vector<int> answered;
    int continued = 0;
    std::function<void(tZentrifugendaten&)> onAnswer;
    std::function<void()> onContinue;
};

// A framed telegram as the interface sends it.
inline QByteArray framed(int address, int telegramClass, const QByteArray& payload)
{
    return frameTelegram(buildTelegramText(address, telegramClass, payload));
}

// A data telegram of the device at `address`: the hexadecimal address, then `data`.
inline QByteArray deviceAnswer(int address, const QByteArray& data)
{
    return framed(address, TelegramClass::Request, withHexAddress("aa", address) + data);
}

// What the searches start for themselves, recorded; what a start reports is set by the test.
class TRecordingSearchPartners final : public TFieldbusSearchPartners
{
public:
    TSearchPartners startSearchPartners(bool centrifuges) override
    {
        starts.push_back(centrifuges);
        return started;
    }
    void endSearchPartners(const TSearchPartners& ended) override { ends.push_back(ended.centrifuges); }

    TSearchPartners started;
    // Per start, whether the centrifuges were asked for too.
    std::vector<bool> starts;
    // Per end, the centrifuges it was given.
    QByteArrayList ends;
};

struct TScriptedBus
{
    TScriptedBus()
    {
        layer.setInterfaceProcess(processOfHandle(TScriptedInterface::handle));
        layer.setPollHandler(&poll);
    }

    // The interface program greets, as after its start.
    void connectInterface()
    {
        interface.deliver(BroadcastKey::InterfaceGreeting, QByteArray::number(TScriptedInterface::handle));
    }

    tZentrifugendaten& addDevice(int address)
    {
        tZentrifugendaten& device = devices.emplace_back();
        device.busAddress = address;
        return device;
    }

    // Lets every scripted reply arrive.
    void settle()
    {
        for (int round = 0; round < 1000 && interface.pending > 0; ++round)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    TProgramConfiguration configuration;
    TManualTimer answerTimer;
    TManualTimer receiveTimer;
    TScriptedComPort comPort;
    TScriptedInterface interface {
        answerTimer, receiveTimer
    };
    QList<int> pauses;
    TFieldbusTelegramLayer layer{
        configuration, {interface, comPort, answerTimer, receiveTimer, [this](int ms) { pauses << ms; }}};
    TRecordingPoll poll;
    tFieldbusDeviceList devices;
    TRecordingSearchPartners partners;
};
