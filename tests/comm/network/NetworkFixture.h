#pragma once

// A communication handler with scripted devices, a tick fired by hand and a fixed draw
// for the reconnect delay; the program's data stand-ins record what was sent.  Nothing
// here needs a database: the managers behind the real-time data stay unused.

#include "tests/support/ScriptedDevice.h"
#include "tests/support/RecordingWindow.h"
#include "tests/support/UnusedDeviceUsers.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/DeviceDataSourceClass.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable request keys and bodies in failure messages.
inline void PrintTo(const QByteArray& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The program's data as a device sees it: each data kind's body names its bit.
class TRecordingDeviceData final : public TDeviceDataSource
{
public:
    QByteArray installationId() const override { return id; }
    QByteArray buildDataBody(quint32 bit, qint64 instrumentId) const override
    {
        return R"({"bit":)" + QByteArray::number(bit) + R"(,"instrument":)" + QByteArray::number(instrumentId) +
               "}";
    }
    void dataSent(quint32 bit, qint64) override { sent.push_back(bit); }

    QByteArray id = "5f1c0a9e-27b4-83d6-e0";
    std::vector<quint32> sent;
};

// What one tick left behind.
struct TStep
{
    qint32 state;
    qint32 event; // 0: none
    bool operator==(const TStep&) const = default;
    friend void PrintTo(const TStep& s, std::ostream* out) { *out << '{' << s.state << ", " << s.event << '}'; }
};

// SHA-1 in lower-case hex, computed here apart from the device's own code.
inline QByteArray sha1Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

class NetworkFixture : public ::testing::Test, protected TUnusedDeviceUsers
{
protected:
    static constexpr qint64 instrumentId = 7;
    static constexpr int draw = 4;
    const QByteArray signingConstant = "0123456789abcdef01234567";

    NetworkFixture() : handler(data, realtime, signingConstant, seams())
    {
        handler.registerNotificationWindow(&window);
    }

    TCommunicationSeams seams()
    {
        TCommunicationSeams s;
        s.createWorker = [this](const QString&) {
            auto worker = std::make_unique<TScriptedDevice>();
            scripted.push_back(worker.get());
            return worker;
        };
        s.launchDeviceProgram = [this](MessageHandle starter, qint64 id, const QString& host) {
            launched.push_back({starter, id, host});
            return qint64(0);
        };
        s.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            timer = created.get();
            return created;
        };
        s.random = [](int count) {
            EXPECT_EQ(count, 30);
            return draw;
        };
        return s;
    }

    // A device for a new instrument, with its real-time data.
    TScriptedDevice& addDevice(qint64 id = instrumentId, const QString& host = QStringLiteral("10.0.0.7"))
    {
        realtime.addInstrument(id);
        EXPECT_TRUE(handler.addNetworkDevice(host, id));
        return *scripted.back();
    }

    TScriptedDevice& device() { return *scripted.front(); }

    void start() { ASSERT_TRUE(handler.startCommunication()); }

    // The devices' answers move on a tick, then the handler ticks.
    void advanceTick()
    {
        for (TScriptedDevice* worker : scripted)
            worker->advance();
        timer->fire();
        posted = window.take();
        for (const TRecordingWindow::TMessage& message : posted)
            EXPECT_EQ(message.msg, WM_USER + 1);
    }

    // The state of a device after the tick and the event it posted in it.
    TStep stepOf(int index) const
    {
        const qint32 lParam = qint32(deviceAt(index).getInstrumentId());
        qint32 event = 0;
        for (const TRecordingWindow::TMessage& message : posted) {
            if (message.lParam == lParam) {
                EXPECT_EQ(event, 0) << "two events in one tick";
                event = qint32(message.wParam);
            }
        }
        return {stateOf(index), event};
    }

    TStep tick()
    {
        advanceTick();
        return stepOf(0);
    }

    std::vector<TStep> ticks(int count)
    {
        std::vector<TStep> steps;
        for (int i = 0; i < count; ++i)
            steps.push_back(tick());
        return steps;
    }

    // Ticks until the first device is in that state, at most `limit` ticks.
    void tickUntil(qint32 wanted, int limit = 100)
    {
        for (int i = 0; i < limit && stateOf(0) != wanted; ++i)
            advanceTick();
        ASSERT_EQ(stateOf(0), wanted);
    }

    qint32 stateOf(int index) const { return deviceAt(index).getState(); }
    quint32 pendingOf(int index) const { return deviceAt(index).getPendingRequests(); }
    const TNetworkDevice& deviceAt(int index) const { return handler.device(index); }

    // The signature a device checks: the constant, the owner and the body's digest.
    QByteArray signatureFor(const QByteArray& owner, const QByteArray& body) const
    {
        return sha1Hex(signingConstant + owner + sha1Hex(body));
    }

    // A free device that is claimed and has reached the polling, its requests forgotten.
    struct TLaunch
    {
        MessageHandle starter;
        qint64 instrumentId;
        QString host;
    };

    TRecordingDeviceData data;
    std::vector<TScriptedDevice*> scripted;
    std::vector<TLaunch> launched;
    TManualTimer* timer = nullptr;
    TRecordingWindow window;
    std::vector<TRecordingWindow::TMessage> posted;
    TCommunicationHandler handler;
};
