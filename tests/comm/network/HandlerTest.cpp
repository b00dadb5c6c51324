// The communication handler's devices, ticks and notices, and the device's requests.
#include "tests/comm/network/NetworkFixture.h"
#include "tests/support/MessageTestKit.h"

#include "comm/BroadcastKey.h"

#include "comm/DeviceComThreadClass.h"

#include <QDeadlineTimer>
#include <future>
#include <memory>
#include <set>
#include <thread>

namespace {

using Handler = NetworkFixture;

// Walks every request kind from zero up to networkRequestKindCount. The set keeps each path only
// once, so kinds that share a path count once. In the state machine tests the ownership path and
// the sync-mode path are each used by a GET and by a POST. The expected totals are 21 distinct
// paths and 20 write kinds.
TEST(RequestTable, TwentySevenKindsOnTwentyOnePaths)
{
    std::set<QByteArray> paths;
    int writes = 0;
    for (int kind = 0; kind < networkRequestKindCount; ++kind) {
        paths.insert(TNetworkDevice::requestPath(kind));
        writes += TNetworkDevice::isWriteRequest(kind) ? 1 : 0;
    }
    EXPECT_EQ(paths.size(), 21u);
    EXPECT_EQ(writes, 20);
    EXPECT_EQ(TNetworkDevice::requestPath(nrkReadOwnership), QByteArray("/config/quorlane-plus-mode"));
    EXPECT_FALSE(TNetworkDevice::isWriteRequest(nrkReadOwnership));
    EXPECT_EQ(TNetworkDevice::requestPath(nrkConfirmPins), QByteArray("/users/confirm-changed-pins"));
    EXPECT_TRUE(TNetworkDevice::isWriteRequest(nrkDeviceClock));
    EXPECT_EQ(TNetworkDevice::requestPath(nrkDeviceClock), QByteArray("/date-time"));
    // A kind one past the last gives an empty path rather than a path from the table.
    EXPECT_TRUE(TNetworkDevice::requestPath(networkRequestKindCount).isEmpty());
}

// The first device takes both a host and an instrument id. The two refused adds then each repeat
// one of the two, with the other part new, so each key is checked on its own.
TEST_F(Handler, ASecondDeviceForTheSameHostOrInstrumentIsRefusedAndStartsNothing)
{
    addDevice(7, QStringLiteral("10.0.0.7"));
    EXPECT_FALSE(handler.addNetworkDevice(QStringLiteral("10.0.0.7"), 8));
    EXPECT_FALSE(handler.addNetworkDevice(QStringLiteral("10.0.0.8"), 7));
    EXPECT_EQ(handler.deviceCount(), 1);
    // launched records every call to the launchDeviceProgram seam, so a size of one shows that the
    // refused adds started no device program.
    ASSERT_EQ(launched.size(), 1u);
    // The starter handed to the program is the handler's own handle, and it is nonzero. The
    // program later uses it to tell which handler's end message applies to it.
    EXPECT_EQ(launched[0].starter, handler.ownHandle());
    EXPECT_NE(handler.ownHandle(), 0u);
    EXPECT_EQ(launched[0].instrumentId, 7);
    EXPECT_EQ(launched[0].host, QStringLiteral("10.0.0.7"));
}

TEST_F(Handler, WithoutTheDeviceProgramTheDeviceIsAddedAnyway)
{
    // No "meridane" stands beside the test program.
    EXPECT_EQ(launchMeridane(handler.ownHandle(), instrumentId, QStringLiteral("10.0.0.7")), 0);
    // Only the launcher is replaced, so the worker and timer seams stay scripted for the second
    // handler.
    TCommunicationSeams unlaunched = seams();
    unlaunched.launchDeviceProgram = launchMeridane;
    TCommunicationHandler plain(data, realtime, signingConstant, unlaunched);
    EXPECT_TRUE(plain.addNetworkDevice(QStringLiteral("10.0.0.7"), instrumentId));
    EXPECT_EQ(plain.deviceCount(), 1);
}

TEST_F(Handler, TheEndOfTheDeviceProgramsComesFromTheHandlerThatStartedThem)
{
    // A device program listens to every messenger; it knows its starter by the handle
    // it was given.
    TMessageInbox deviceProgram;
    handler.endDevicePrograms();
    const auto message = deviceProgram.next();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->key, int(BroadcastKey::EndDeviceProgram));
    EXPECT_EQ(message->sender, handler.ownHandle());
}

TEST_F(Handler, WithoutDevicesNothingStartsNothingSettlesAndAllIsTerminated)
{
    // With no devices the start fails before a timer is ever made, so the createTimer seam never
    // sets the fixture's timer.
    EXPECT_FALSE(handler.startCommunication());
    EXPECT_EQ(timer, nullptr);
    // With an empty device list, settled reports false while terminated reports true.
    EXPECT_FALSE(handler.allDevicesSettled());
    EXPECT_TRUE(handler.allDevicesTerminated());
    EXPECT_FALSE(handler.isCommunicationActive());
}

TEST_F(Handler, TheTickRunsEverySecondFromStartToStop)
{
    // The device never answers, so each tick only advances the handler's own waiting.
    addDevice().silent = true;
    start();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval, TCommunicationHandler::tickIntervalMs);
    EXPECT_TRUE(handler.isCommunicationActive());
    tick();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval, 1000);

    EXPECT_TRUE(handler.stopCommunication());
    EXPECT_FALSE(handler.isCommunicationActive());
    // A new start begins the devices anew, their bits kept.
    handler.raiseRequestOnDevice(drbPrograms, instrumentId);
    start();
    // After the restart the first tick is again state 30 with event 201, the same as a device's
    // first tick after a fresh start.
    EXPECT_EQ(tick(), (TStep{30, 201}));
    // The programs bit is still pending after the stop and the new start. Because the device is
    // silent, no transfer could have served it.
    EXPECT_EQ(deviceAt(0).getPendingRequests(), quint32(drbPrograms));
}

TEST_F(Handler, BitsRaisedBeforeTheStartAreServedAfterIt)
{
    TScriptedDevice& d = addDevice();
    // Claimed with this installation's id, the device needs no claim. With sync mode available,
    // the pending bit can be served.
    d.claimed = true;
    d.owner = data.id;
    d.syncModeAvailable = true;
    handler.raiseRequestOnAllDevices(drbBagSchedule);
    start();
    tickUntil(ndsIdle);
    // dataSent runs only for a bit the device took, so exactly one entry shows that only the bag
    // schedule was transferred.
    EXPECT_EQ(data.sent, std::vector<quint32>{drbBagSchedule});
}

TEST_F(Handler, EveryRegisteredWindowGetsEachEventOnceInOrder)
{
    TRecordingWindow second;
    // The fixture constructor already registered window at position 0. Registering it again
    // returns that same position and adds no second entry, as the one-message expectation below
    // shows.
    EXPECT_EQ(handler.registerNotificationWindow(&second), 1);
    EXPECT_EQ(handler.registerNotificationWindow(&window), 0);
    // The id is wider than 32 bits. Posted messages carry it truncated to its low 32 bits, so
    // 0x1'0000'0009 arrives as lParam 9.
    addDevice(0x1'0000'0009, QStringLiteral("10.0.0.9")).silent = true;
    start();
    tick();
    const std::vector<TRecordingWindow::TMessage> expected = {{WM_USER + 1, 201, 9}};
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(second.take(), expected);

    handler.unregisterNotificationWindow(&window);
    // The first tick gave 201. Nine more waiting ticks plus the eleventh tick overall bring 202,
    // the loss.
    ticks(10);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(second.take(), (std::vector<TRecordingWindow::TMessage>{{WM_USER + 1, 202, 9}}));
}

TEST_F(Handler, WithoutAWindowTheEventWaitsAndALaterOneReplacesIt)
{
    handler.unregisterNotificationWindow(&window);
    addDevice().silent = true;
    start();
    // Both events arise while no window is registered.
    ticks(11); // 201, then 202
    handler.registerNotificationWindow(&window);
    // The newly registered window receives only 202. The undelivered 201 was replaced by the later
    // event, not queued behind it.
    EXPECT_EQ(tick(), (TStep{10, 202}));
    EXPECT_EQ(tick(), (TStep{10, 0}));
}

// Before any answer no owner is known, so the first read's signature has no owner part between the
// constant and the body digest.
TEST_F(Handler, ReadsAreSignedOverTheDigestOfTheEmptyText)
{
    addDevice().silent = true;
    start();
    tick();
    ASSERT_EQ(device().requests.size(), 1u);
    EXPECT_EQ(device().requests[0].signature,
              sha1Hex(signingConstant + "da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_FALSE(device().requests[0].write);
}

TEST_F(Handler, ClearingEndsEveryDevice)
{
    addDevice(7, QStringLiteral("a"));
    addDevice(8, QStringLiteral("b"));
    handler.clearNetworkDevices();
    EXPECT_EQ(handler.deviceCount(), 0);
    // Adding the same host and id again succeeds, so clearing also removes them from the duplicate
    // check.
    EXPECT_TRUE(handler.addNetworkDevice(QStringLiteral("a"), 7));
}

// --- The transfer selection on a bare device ---

TEST(TransferSelection, ConfirmationsFirstPinSettingsBeforeLockEventsLockOutListsLast)
{
    TRecordingDeviceData data;
    TUnusedDeviceUsers unused;
    auto owned = std::make_unique<TScriptedDevice>();
    TScriptedDevice& worker = *owned;
    // The worker is moved into the device while a reference is kept, so the test can inspect the
    // requests it receives.
    TNetworkDevice device(QStringLiteral("h"), 7, std::move(owned), {data, unused.realtime, "c"});

    // As this test shows, 3 means nothing is pending and 0 means only lock or unlock remain. Those
    // two bits are not taken by the transfer selection.
    EXPECT_EQ(device.sendNextPendingData(), 3);
    device.raiseRequest(nrbLock | nrbUnlock);
    EXPECT_EQ(device.sendNextPendingData(), 0);
    EXPECT_TRUE(worker.requests.empty());

    // The mask combines the twelve data bits (0xFFF) with further request bits. The loop below
    // records the order in which they are taken.
    device.raiseRequest(0x330FFF);
    std::vector<QByteArray> paths;
    // Each return of 2 means a request was handed to the worker. confirmSentData clears that bit,
    // so the next call moves on to the next one.
    while (device.sendNextPendingData() == 2) {
        paths.push_back(worker.requests.back().path);
        device.confirmSentData();
    }
    EXPECT_EQ(paths, (std::vector<QByteArray>{
                         "/runs/confirm-transfer", "/users/confirm-changed-pins", "/users", "/programs",
                         "/result-codes/blood-bags", "/result-codes/runs", "/blood-bags/whitelist",
                         "/config/barcode-validation", "/config/gmp", "/config/user-pin", "/config/locking",
                         "/date-time", "/users/lock-users", "/users/unlock-users"}));
    // Nothing is recorded for confirming here, so both confirmation bodies carry empty id lists.
    EXPECT_EQ(worker.requests[0].body, QByteArray(R"({"runLogIds":[]})"));
    EXPECT_EQ(worker.requests[1].body, QByteArray(R"({"userIds":[]})"));
    EXPECT_EQ(device.getPendingRequests(), quint32(nrbLock | nrbUnlock));

    // A busy worker takes nothing over.
    worker.script("POST /users", {200, {}, {}, 2});
    device.raiseRequest(drbUsers | drbPrograms);
    EXPECT_EQ(device.sendNextPendingData(), 2);
    // 1 means the worker is busy; the programs bit stays pending.
    EXPECT_EQ(device.sendNextPendingData(), 1);
    EXPECT_FALSE(device.sendSignedReadRequest(nrkReadStatus));
}

// --- This build's worker ---

bool waitUntilDone(const TDeviceComThread& worker)
{
    const QDeadlineTimer deadline(10000);
    // The loop spins with yields for at most ten seconds. Returning isDone afterwards makes an
    // expired deadline report false.
    while (!worker.isDone() && !deadline.hasExpired())
        std::this_thread::yield();
    return worker.isDone();
}

TEST(DeviceComThread, TakesEachRequestAndFinishesItWithoutAnAnswer)
{
    // This is the build's real worker on its own thread, not a scripted one.
    TDeviceComThread worker(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(worker.baseUrl(), QByteArray("http://192.168.1.20:800/v2"));
    EXPECT_TRUE(worker.isDone());
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0)
            worker.startReadRequest("sig", "/status");
        else
            worker.startBodyRequest("sig", "/users", "[]");
        // Each request must finish before the next one is started, and every one must end with no
        // reply and empty text.
        ASSERT_TRUE(waitUntilDone(worker));
        EXPECT_FALSE(worker.hasReply());
        EXPECT_TRUE(worker.responseText().isEmpty());
    }
}

// The end of a network device must not wait for a request that never comes, nor miss the
// wake of one just handed over: either would hang the program's end.
TEST(DeviceComThread, EndsWhileIdleOrRightAfterAHandOver)
{
    for (const bool handedOver : {false, true}) {
        auto worker = std::make_unique<TDeviceComThread>(QStringLiteral("h"));
        if (handedOver)
            worker->startReadRequest("sig", "/status");
        std::promise<void> ended;
        std::future<void> end = ended.get_future();
        // Detached, so that a hang fails this test rather than hanging the whole program.
        std::thread([doomed = worker.release(), ended = std::move(ended)]() mutable {
            delete doomed;
            ended.set_value();
        }).detach();
        EXPECT_EQ(end.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << (handedOver ? "right after a hand-over" : "while idle");
    }
}

} // namespace
