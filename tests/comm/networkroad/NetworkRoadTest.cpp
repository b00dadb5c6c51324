// The network road on the installed program's single objects and the template's network
// centrifuge: started and stopped as the main window will, with this build's worker and
// with a scripted device.
#include "tests/support/ScriptedDevice.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/RecordingWindow.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/DeviceComThreadClass.h"
#include "comm/NetworkCommunicationClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SimpleJsonClass.h"
#include "data/UserManagerClass.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <cmath>
#include <thread>

namespace {

// The network status window as the road calls it; it registers for the device events
// as the real one does.
class TRecordingStatusDisplay final : public TNetworkStatusDisplay
{
public:
    void initializeProgressWindow(int deviceCount) override
    {
        calls.push_back(QStringLiteral("initialize %1").arg(deviceCount));
        // Registering at initialize is what routes device events into window, where tick collects
        // them.
        CommunicationHandler->registerNotificationWindow(&window);
    }
    void addInstrumentToList(const QString& ipAddress, const QString& serialNumber, qint64 instrumentId) override
    {
        calls.push_back(QStringLiteral("add %1 %2 %3").arg(ipAddress, serialNumber).arg(instrumentId));
    }
    void showAtSystemStartup(bool automaticStart) override
    {
        calls.push_back(QStringLiteral("startup %1").arg(automaticStart));
    }
    void showAtSystemShutdown() override { calls.push_back(QStringLiteral("shutdown")); }
    void closeWindowDelayed(bool stayRegistered) override
    {
        calls.push_back(QStringLiteral("close %1").arg(stayRegistered));
        // Startup closes with 1, so the window stays registered and events keep arriving after the
        // start. Only the shutdown close, with 0, unregisters it.
        if (!stayRegistered)
            CommunicationHandler->unregisterNotificationWindow(&window);
    }

    QStringList calls;
    TRecordingWindow window;
};

class NetworkRoad : public TInstalledProgramFixture
{
protected:
    // The value that the random seam always returns. The reconnect wait in the first test is built
    // from it.
    static constexpr int draw = 4;

    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        instrumentId = networkInstrumentId();
        TCommunicationSeams seams;
        // No program is launched: the host is recorded and 0 is returned as the launch result.
        seams.launchDeviceProgram = [this](MessageHandle, qint64, const QString& host) {
            launchedHosts.push_back(host);
            return qint64(0);
        };
        // The road owns the timer, and the test keeps a raw pointer so that tick can fire it by
        // hand.
        seams.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            timer = created.get();
            return created;
        };
        seams.random = [](int) { return draw; };
        seams.createWorker = [this](const QString& host) { return createWorker(host); };
        CommunicationHandler->setSeams(seams);
        // Instead of waiting in real time, the road's wait records the timeout it asked for and
        // ticks the manual timer until done holds or the tick cap is hit.
        road.emplace(TNetworkCommunicationLinks{*InstrumentManager, *RealtimeDataManager, *CommunicationHandler,
                                                statusWindow, [this](const auto& done, int timeoutMs) {
                                                    waitTimeouts.push_back(timeoutMs);
                                                    return tickUntil(done);
                                                }});
    }

    void TearDown() override
    {
        // The road is destroyed before the fixture's own teardown runs.
        road.reset();
        TInstalledProgramFixture::TearDown();
    }

    virtual std::unique_ptr<TDeviceWorker> createWorker(const QString& host) = 0;
    // Before every tick: the workers have taken over what they were handed.
    virtual void settleWorkers() {}

    // Each tick settles the workers, fires the timer once, then drains the window. Every message
    // must be WM_USER + 1 for this instrument, and its wParam is kept as the event.
    void tick()
    {
        settleWorkers();
        timer->fire();
        for (const TRecordingWindow::TMessage& message : statusWindow.window.take()) {
            EXPECT_EQ(message.msg, WM_USER + 1);
            EXPECT_EQ(message.lParam, qint32(instrumentId));
            events.push_back(qint32(message.wParam));
        }
    }

    bool tickUntil(const std::function<bool()>& done)
    {
        // The cap of 200 ticks stops a condition that never holds. The final done() tells the
        // caller whether it was met.
        for (int i = 0; i < 200 && !done(); ++i)
            tick();
        return done();
    }

    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    qint64 instrumentId = 0;
    TRecordingStatusDisplay statusWindow;
    std::optional<TNetworkCommunication> road;
    TManualTimer* timer = nullptr;
    std::vector<int> waitTimeouts;
    std::vector<qint32> events;
    QStringList launchedHosts;
};

// --- This build's worker ---

class NetworkRoadInThisBuild : public NetworkRoad
{
protected:
    std::unique_ptr<TDeviceWorker> createWorker(const QString& host) override
    {
        // Ownership goes to the caller, and workers keeps raw pointers only, for polling isDone.
        auto created = std::make_unique<TDeviceComThread>(host);
        workers.push_back(created.get());
        return created;
    }

    void settleWorkers() override
    {
        // One 10-second deadline covers all workers together, not each one separately.
        const QDeadlineTimer deadline(10000);
        for (const TDeviceComThread* worker : workers) {
            while (!worker->isDone() && !deadline.hasExpired())
                std::this_thread::yield();
        }
    }

    std::vector<TDeviceComThread*> workers;
};

TEST_F(NetworkRoadInThisBuild, EachInstrumentConnectsGoesOfflineAndConnectsAgainWithNothingSent)
{
    road->startNetworkCommunication(false);
    EXPECT_EQ(statusWindow.calls,
              QStringList({QStringLiteral("initialize 1"),
                           QStringLiteral("add 127.0.0.1 M200-0001 %1").arg(instrumentId),
                           QStringLiteral("startup 0"), QStringLiteral("close 1")}));
    EXPECT_EQ(launchedHosts, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(waitTimeouts, std::vector<int>{TNetworkCommunication::settleTimeoutMs});
    // Settled at the first loss: 201 at the start, 202 ten ticks later.
    EXPECT_EQ(events, (std::vector<qint32>{201, 202}));
    EXPECT_TRUE(CommunicationHandler->allDevicesSettled());
    EXPECT_TRUE(CommunicationHandler->isCommunicationActive());
    EXPECT_TRUE(RealtimeDataManager->isDeviceOffline(instrumentId));

    events.clear();
    // The reconnect fires after reconnectDelayTicks + draw ticks. One tick fewer brings nothing,
    // and the next tick brings 201.
    ticks(TNetworkDevice::reconnectDelayTicks + draw - 1);
    EXPECT_TRUE(events.empty());
    tick();
    EXPECT_EQ(events, std::vector<qint32>{201});

    // Every request was handed over and finished without an answer.
    ASSERT_EQ(workers.size(), 1u);
    settleWorkers();
    EXPECT_TRUE(workers[0]->isDone());
    EXPECT_FALSE(workers[0]->hasReply());

    events.clear();
    road->stopNetworkCommunication();
    // Stopping first reports 202 and then 209.
    EXPECT_EQ(events, (std::vector<qint32>{202, 209}));
    // The first four calls belong to the start, checked above.
    EXPECT_EQ(statusWindow.calls.mid(4), QStringList({QStringLiteral("shutdown"), QStringLiteral("close 0")}));
    EXPECT_FALSE(CommunicationHandler->isCommunicationActive());
    EXPECT_EQ(CommunicationHandler->deviceCount(), 0);
    EXPECT_EQ(RealtimeDataManager->findRealtimeData(instrumentId), -1);
}

// --- A scripted device ---

class NetworkRoadWithADevice : public NetworkRoad
{
protected:
    std::unique_ptr<TDeviceWorker> createWorker(const QString&) override
    {
        auto created = std::make_unique<TScriptedDevice>();
        device = created.get();
        // The device reports sync mode available.
        device->syncModeAvailable = true;
        return created;
    }

    void settleWorkers() override
    {
        if (device)
            device->advance();
    }

    QByteArray signingConstant()
    {
        // The value follows the 16-character prefix "SigningConstant=". If no such line exists,
        // the result is empty.
        for (const QByteArray& line : readFile(programFolder() + "DefaultData/Quorlane.install").split('\n')) {
            if (line.startsWith("SigningConstant="))
                return line.mid(16).trimmed();
        }
        return QByteArray();
    }

    static QByteArray sha1Hex(const QByteArray& text)
    {
        return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
    }

    // The instruments are reloaded first, so the flags read are the stored ones, not values cached
    // before the exchange.
    TInstrumentInformation storedInstrument()
    {
        EXPECT_TRUE(InstrumentManager->loadInstruments());
        TInstrumentInformation instrument;
        instrument.ID = instrumentId;
        EXPECT_TRUE(InstrumentManager->getInstrument(instrument));
        return instrument;
    }

    TScriptedDevice* device = nullptr;
};

TEST_F(NetworkRoadWithADevice, AFreeDeviceIsClaimedGetsTheTwelveDataKindsAndStops)
{
    // Both updates are requested before the start, so the first exchange carries the clock and the
    // user lists along with the rest.
    InstrumentManager->requestDeviceClockUpdate(instrumentId);
    InstrumentManager->requestUserUnlockUpdate(instrumentId);
    road->startNetworkCommunication(true);
    EXPECT_EQ(events, (std::vector<qint32>{201, 203, 205, 206, 205, 203}));
    ASSERT_NE(device, nullptr);
    const QByteArray installationId = ConfigurationHandler->getInstallationId().toLatin1();
    // The claimed device now holds this installation's id as its owner.
    EXPECT_EQ(device->owner, installationId);

    // Built by the managers now, as the device received them a moment ago.
    QByteArray users, programs, bagResults, runResults, whitelist, lockUsers, unlockUsers;
    UserManager->buildUsersJson(users);
    ProductManager->buildProgramsJson(instrumentId, programs);
    ResultCodeManager->buildBagResultCodesJson(bagResults);
    ResultCodeManager->buildRunResultCodesJson(runResults);
    BagScheduleManager->buildWhitelistJson(whitelist);
    UserManager->buildLockUsersJson(lockUsers);
    UserManager->buildUnlockUsersJson(unlockUsers);
    struct Expected
    {
        const char* path;
        QByteArray body;
    };
    const Expected expected[] = {
        {"/users", users},
        {"/programs", programs},
        {"/result-codes/blood-bags", bagResults},
        {"/result-codes/runs", runResults},
        {"/blood-bags/whitelist", whitelist},
        {"/config/barcode-validation", ConfigurationHandler->buildBarcodeCheckJson()},
        {"/config/gmp", ConfigurationHandler->buildFlowControlJson()},
        {"/config/user-pin", ConfigurationHandler->buildPinPolicyJson()},
        {"/config/locking", ConfigurationHandler->buildErrorCodesJson()},
        {"/date-time", QByteArray()},
        {"/users/lock-users", lockUsers},
        {"/users/unlock-users", unlockUsers},
    };
    std::vector<TSentRequest> transfers;
    for (const TSentRequest& request : device->requests) {
        // Sync-mode and mode writes are not data transfers. Leaving them out keeps the twelve
        // transfers in sending order, which the expected list follows.
        if (request.write && request.path != "/sync-mode" && request.path != "/config/quorlane-plus-mode")
            transfers.push_back(request);
    }
    ASSERT_EQ(transfers.size(), std::size(expected));
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(transfers[i].path, QByteArray(expected[i].path));
        // An empty expected body skips the comparison. For /date-time the body depends on the
        // sending moment and is checked below.
        if (!expected[i].body.isEmpty()) {
            EXPECT_EQ(transfers[i].body, expected[i].body);
        }
        // The signature is the hex SHA-1 of the signing constant, the installation id and the hex
        // SHA-1 of the body, joined in that order.
        EXPECT_EQ(transfers[i].signature,
                  sha1Hex(signingConstant() + installationId + sha1Hex(transfers[i].body)));
    }
    // The device clock is the time of sending.
    const TJSONParser clock(transfers[9].body);
    // Index 9 is /date-time in the expected order. The clock is accepted within 5 seconds, written
    // in days as 5/86400.
    ASSERT_FALSE(clock.error);
    EXPECT_LT(std::abs(clock.getValue("dateTime")->asDateTime() - systemClock().now()), 5.0 / 86400);
    // An empty list would make the users comparison above pass trivially.
    EXPECT_FALSE(users.contains("[]"));

    const TInstrumentInformation instrument = storedInstrument();
    // Every update flag is cleared once the device accepted its data.
    for (const auto& flag : TInstrumentInformation::updateFlags)
        EXPECT_FALSE((instrument.*flag.get)()) << flag.column;

    events.clear();
    road->stopNetworkCommunication();
    EXPECT_EQ(events, (std::vector<qint32>{209}));
    EXPECT_FALSE(CommunicationHandler->isCommunicationActive());
}

TEST_F(NetworkRoadWithADevice, UpdateFlagsStayUntilTheDeviceAcceptedTheData)
{
    road->startNetworkCommunication(true);
    events.clear();
    // The programs transfer is answered 500, and the bag result codes 404.
    device->script("POST /programs", {500});
    device->script("POST /result-codes/blood-bags", {404});
    InstrumentManager->requestProgramUpdate(instrumentId);
    InstrumentManager->requestBagResultUpdate(instrumentId);
    InstrumentManager->requestRunResultUpdate(instrumentId);
    // The first refusal ends the exchange. The three extra ticks allow for any further events
    // before the flags are read.
    tickUntil([&] { return events.size() >= 3; }); // 206, then the exchange ends
    ticks(3);
    const TInstrumentInformation instrument = storedInstrument();
    // A refused transfer ends the exchange: the other kinds wait for the next one.
    EXPECT_TRUE(instrument.isProgramUpdate());
    EXPECT_TRUE(instrument.isBagResultUpdate());
    EXPECT_TRUE(instrument.isRunResultUpdate());
    EXPECT_EQ(events, (std::vector<qint32>{205, 206, 203}));

    // The next exchange sends the rest: the bag result codes are refused as unknown to
    // the device and stay marked, the run result codes go through.  The programs wait for
    // the next start.
    tickUntil([&] { return events.size() >= 7; });
    EXPECT_EQ(events, (std::vector<qint32>{205, 206, 203, 205, 206, 205, 203}));
    const TInstrumentInformation later = storedInstrument();
    EXPECT_TRUE(later.isProgramUpdate());
    EXPECT_TRUE(later.isBagResultUpdate());
    EXPECT_FALSE(later.isRunResultUpdate());
    // Nothing is left queued for the device after the second exchange.
    EXPECT_EQ(CommunicationHandler->device(0).getPendingRequests(), 0u);
    road->stopNetworkCommunication();
}

} // namespace
