// The state machine of a network device, tick by tick, against scripted devices.
#include "tests/comm/network/NetworkFixture.h"

#include <algorithm>
#include <iterator>

namespace {

// This is the digest part of the signature that the first read carries before any owner is known.
const QByteArray emptyDigest = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

std::vector<TStep> repeated(int count, TStep step)
{
    // Used to write runs of identical ticks compactly.
    return std::vector<TStep>(std::size_t(count), step);
}

std::vector<TStep> joined(std::initializer_list<std::vector<TStep>> parts)
{
    // Concatenates the parts in order, so expected tick sequences can be built from segments.
    std::vector<TStep> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class StateMachine : public NetworkFixture
{
protected:
    // A device that this installation owns already.
    TScriptedDevice& ownDevice(qint64 id = instrumentId)
    {
        // The host is built from the id, so each device gets its own host. The handler refuses a
        // second device for a host it already has.
        TScriptedDevice& d = addDevice(id, QStringLiteral("10.0.0.%1").arg(id));
        // A claimed device whose owner is this installation's id needs no claim when it connects.
        d.claimed = true;
        d.owner = data.id;
        return d;
    }

    // The keys of the requests sent since the last call.
    std::vector<QByteArray> takeKeys()
    {
        std::vector<QByteArray> keys = device().sentKeys();
        // Clearing the requests makes each call return only the keys sent since the call before.
        device().requests.clear();
        return keys;
    }

    static std::vector<QByteArray> pollKeys(bool withLockedUsers = true)
    {
        std::vector<QByteArray> keys = {"GET /status", "GET /runs", "GET /users/changed-pins"};
        // The locked-users read is left out of the poll once the device has answered that it does
        // not support it.
        if (withLockedUsers)
            keys.push_back("GET /users/locked-users");
        keys.push_back("GET /locked");
        return keys;
    }
};

TEST_F(StateMachine, AFreeDeviceIsClaimedWithThisInstallationsIdAndGetsAllDataKinds)
{
    TScriptedDevice& d = addDevice();
    d.syncModeAvailable = true;
    start();
    // The ticks run through ownership check (30, 201), claim sent (31), ownership check again
    // (30), then sync-mode check (20, 203).
    EXPECT_EQ(ticks(4), (std::vector<TStep>{{30, 201}, {31, 0}, {30, 0}, {20, 203}}));
    EXPECT_EQ(deviceAt(0).getOwnerId(), data.id);
    // A successful claim raises all twelve data bits.
    EXPECT_EQ(pendingOf(0), 0xFFFu);

    ASSERT_GE(d.requests.size(), 3u);
    // The first read goes out before anybody is known to own the device.
    EXPECT_EQ(d.requests[0].signature, sha1Hex(signingConstant + emptyDigest));
    const QByteArray claim = R"({"active":true,"quorlanePlusId":")" + data.id + R"("})";
    EXPECT_EQ(d.requests[1].body, claim);
    // The claim is signed with this installation's id as owner, over the digest of its own body.
    EXPECT_EQ(d.requests[1].signature, signatureFor(data.id, claim));
    // The read after the claim is already signed with this installation as owner, over an empty
    // body.
    EXPECT_EQ(d.requests[2].signature, signatureFor(data.id, QByteArray()));
    EXPECT_TRUE(d.claimed);
    // The connection requests are cleared, so sentKeys below covers only the poll and the
    // transfers.
    d.requests.clear();

    // Status, runs, PIN changes, locked users, lock state; then sync mode and the twelve.
    EXPECT_EQ(ticks(9), (std::vector<TStep>{{40, 0}, {50, 0}, {51, 0}, {52, 0}, {53, 0}, {70, 205}, {71, 0},
                                             {72, 0}, {73, 206}}));
    // The first transfer went out at the 206 tick. Eleven more make twelve, then sync mode is left
    // at 74 (205) and 75, and the device goes idle at 11 (203).
    EXPECT_EQ(ticks(14), joined({repeated(11, {73, 0}), {{74, 205}, {75, 0}, {11, 203}}}));

    const std::vector<QByteArray> transfers = {
        "POST /users",
        "POST /programs",
        "POST /result-codes/blood-bags",
        "POST /result-codes/runs",
        "POST /blood-bags/whitelist",
        "POST /config/barcode-validation",
        "POST /config/gmp",
        "POST /config/user-pin",
        "POST /config/locking",
        "POST /date-time",
        "POST /users/lock-users",
        "POST /users/unlock-users",
    };
    std::vector<QByteArray> expected = {"GET /status", "GET /runs", "GET /users/changed-pins",
                                        "GET /users/locked-users", "GET /locked", "POST /sync-mode",
                                        "GET /sync-mode"};
    expected.insert(expected.end(), transfers.begin(), transfers.end());
    expected.insert(expected.end(), {"POST /sync-mode", "GET /sync-mode"});
    EXPECT_EQ(d.sentKeys(), expected);
    // The bits are not sent in ascending order. The user-pin bit 0x100 precedes the locking bit
    // 0x80, and the date-time bit 0x800 precedes the user lock bits 0x200 and 0x400.
    const std::vector<quint32> order = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x100, 0x80, 0x800, 0x200, 0x400};
    EXPECT_EQ(data.sent, order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The offset 7 skips the five poll reads and the two sync-mode requests that precede the
        // first transfer.
        const TSentRequest& sent = d.requests[7 + i];
        SCOPED_TRACE(sent.path.toStdString());
        EXPECT_EQ(sent.body, data.buildDataBody(order[i], instrumentId));
        EXPECT_EQ(sent.signature, signatureFor(data.id, sent.body));
    }
    EXPECT_EQ(pendingOf(0), 0u);
    EXPECT_FALSE(d.syncMode);
}

TEST_F(StateMachine, ADeviceThatNeverAnswersGoesOfflineAndTriesAgainAfterTheRandomDelay)
{
    addDevice().silent = true;
    start();
    // The fixture's random seam always returns draw (4), so the wait after a loss lasts
    // reconnectDelayTicks plus 4 ticks.
    const int delay = TNetworkDevice::reconnectDelayTicks + draw;
    // A silent device waits 10 ticks in state 30. The eleventh tick is the loss (10, 202), and
    // after the delay it tries again with 201.
    EXPECT_EQ(ticks(11 + delay), joined({{{30, 201}},
                                          repeated(9, {30, 0}),
                                          {{10, 202}},
                                          repeated(delay - 1, {10, 0}),
                                          {{30, 201}}}));
    EXPECT_TRUE(realtime.isDeviceOffline(instrumentId));
}

TEST_F(StateMachine, TheStartCountsADeviceAsSettledAtItsFirstOutcome)
{
    addDevice().silent = true;
    EXPECT_FALSE(handler.allDevicesSettled());
    start();
    ticks(10);
    // Ten ticks of waiting for an answer do not count as an outcome. The loss on the eleventh tick
    // does.
    EXPECT_FALSE(handler.allDevicesSettled());
    tick();
    EXPECT_TRUE(handler.allDevicesSettled());
}

TEST_F(StateMachine, ASyncModeCheckRefusedBeyondTheRetriesIsALoss)
{
    ownDevice();
    // Four refusals cover the first check and its three retries.
    for (int i = 0; i < 4; ++i)
        device().script("GET /sync-mode", {500});
    start();
    const int delay = TNetworkDevice::reconnectDelayTicks + draw;
    // The owned device skips the claim and reaches the sync-mode check at tick 2. Three more ticks
    // pass in state 20 for the retries, then the loss comes at tick 6.
    EXPECT_EQ(ticks(6 + delay), joined({{{30, 201}, {20, 203}},
                                         repeated(3, {20, 0}),
                                         {{10, 202}},
                                         repeated(delay - 1, {10, 0}),
                                         {{30, 201}}}));
    const auto keys = device().sentKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "GET /sync-mode"), 4);
}

TEST_F(StateMachine, ATransportFailureIsALossInEveryWaitingState)
{
    struct Case
    {
        const char* key;
        qint32 status;
        int lossTick;
    };
    // Each device fails on a different read with a transport status. The loss tick follows that
    // read's place in the sequence: ownership at 2, sync mode at 3, status at 4, runs at 5.
    // Changed pins and locked users take ticks 6 and 7, so the lock state read fails at 8. No
    // retry is made on these failures.
    const Case cases[] = {
        {"GET /config/quorlane-plus-mode", 600, 2},
        {"GET /sync-mode", 601, 3},
        {"GET /status", 600, 4},
        {"GET /runs", 601, 5},
        {"GET /locked", 600, 8},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        ownDevice(++id).syncModeAvailable = true;
        scripted.back()->script(c.key, {c.status});
    }
    start();
    std::vector<int> lossTicks(std::size(cases), 0);
    for (int t = 1; t <= 8; ++t) {
        advanceTick();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            if (lossTicks[i] == 0 && stepOf(int(i)) == TStep{10, 202})
                lossTicks[i] = t;
        }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lossTicks[i], cases[i].lossTick) << cases[i].key;
}

TEST_F(StateMachine, BrokenOwnershipOrSyncModeAnswersEndInALossAndClaimNothing)
{
    // Builds 300 nested objects whose innermost active value is false. It must end in a loss like
    // the shallow broken answers.
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += R"({"active":)";
    deep += "false" + QByteArray(300, '}');
    // These answers have missing fields, wrong types or a top-level array, and none of them is
    // taken as a usable ownership answer.
    const QByteArray ownership[] = {"", "not json", R"({"active":"yes"})", R"({"active":true})",
                                    R"({"quorlanePlusId":"x"})", R"([{"active":false}])", deep};
    const QByteArray syncMode[] = {"", R"({"active":"on"})", "{}", R"({"mode":true})"};
    qint64 id = 100;
    for (const QByteArray& answer : ownership) {
        ++id;
        // These devices are not claimed, so their ownership read is answered with the broken text.
        addDevice(id, QStringLiteral("10.0.0.%1").arg(id)).script("GET /config/quorlane-plus-mode", {200, answer});
    }
    for (const QByteArray& answer : syncMode) {
        ownDevice(++id);
        // Four answers cover the sync-mode check and its three retries.
        for (int i = 0; i < 4; ++i)
            scripted.back()->script("GET /sync-mode", {200, answer});
    }
    start();
    std::vector<int> lossTicks(scripted.size(), 0);
    for (int t = 1; t <= 6; ++t) {
        advanceTick();
        for (std::size_t i = 0; i < scripted.size(); ++i) {
            if (lossTicks[i] == 0 && stepOf(int(i)) == TStep{10, 202})
                lossTicks[i] = t;
        }
    }
    for (std::size_t i = 0; i < scripted.size(); ++i) {
        SCOPED_TRACE(i);
        // Ownership answers at once, sync-mode answers after the three retries.
        EXPECT_EQ(lossTicks[i], i < std::size(ownership) ? 2 : 6);
        for (const TSentRequest& request : scripted[i]->requests)
            EXPECT_FALSE(request.write);
    }
}

TEST_F(StateMachine, AForeignDeviceWaitsForTheDecisionAndIsLeftAlone)
{
    TScriptedDevice& d = addDevice();
    d.claimed = true;
    d.owner = "other-installation";
    start();
    // A device owned by another installation waits in state 1 (207) for a decision. That wait does
    // not count as settled.
    EXPECT_EQ(ticks(3), (std::vector<TStep>{{30, 201}, {1, 207}, {1, 0}}));
    EXPECT_EQ(deviceAt(0).getOwnerId(), QByteArray("other-installation"));
    EXPECT_FALSE(handler.allDevicesSettled());

    // A stop does not end the wait for the decision.
    handler.raiseRequestOnDevice(nrbTerminate, instrumentId);
    // The stop bit stays pending and the device stays in state 1.
    EXPECT_EQ(tick(), (TStep{1, 0}));
    EXPECT_TRUE(pendingOf(0) & nrbTerminate);

    handler.raiseRequestOnDevice(nrbLeaveAlone, instrumentId);
    // The decision to leave it alone settles it (2, 208), and the next tick terminates it (3,
    // 209).
    EXPECT_EQ(tick(), (TStep{2, 208}));
    EXPECT_TRUE(handler.allDevicesSettled());
    EXPECT_EQ(tick(), (TStep{3, 209}));
    EXPECT_TRUE(handler.allDevicesTerminated());
    // Only the ownership read was ever sent to the foreign device.
    EXPECT_EQ(d.requests.size(), 1u);
}

TEST_F(StateMachine, ATakenOverDeviceIsReleasedInTheOtherOwnersNameThenClaimed)
{
    TScriptedDevice& d = addDevice();
    d.claimed = true;
    d.owner = "other-installation";
    start();
    ticks(2);
    d.requests.clear();
    handler.raiseRequestOnDevice(nrbTakeOver, instrumentId);
    // The take-over is a release (32, 201) followed by the claim sequence of a free device.
    EXPECT_EQ(ticks(5), (std::vector<TStep>{{32, 201}, {30, 0}, {31, 0}, {30, 0}, {20, 203}}));

    ASSERT_EQ(d.sentKeys(), (std::vector<QByteArray>{"POST /config/quorlane-plus-mode", "GET /config/quorlane-plus-mode",
                                                     "POST /config/quorlane-plus-mode", "GET /config/quorlane-plus-mode",
                                                     "GET /sync-mode"}));
    EXPECT_EQ(d.requests[0].body, QByteArray(R"({"active":false})"));
    // The release is signed with the other installation's id as owner, since it still owns the
    // device.
    EXPECT_EQ(d.requests[0].signature, signatureFor("other-installation", R"({"active":false})"));
    EXPECT_EQ(d.requests[2].signature, signatureFor(data.id, d.requests[2].body));
    EXPECT_EQ(d.owner, data.id);
    // The take-over bit is masked out. Beyond it, the twelve data bits that the claim raised are
    // pending.
    EXPECT_EQ(pendingOf(0) & ~quint32(nrbTakeOver), 0xFFFu);
}

// A request raised while the claim is under way outlives it; only a decision about another
// installation's device is settled by the claim itself.
TEST_F(StateMachine, AClaimKeepsTheRequestsRaisedWhileItWasUnderWay)
{
    struct TCase
    {
        const char* name;
        quint32 raised;
        quint32 pendingAfterClaim;
    };
    const TCase cases[] = {
        {"stop", nrbTerminate, 0xFFFu | nrbTerminate},
        {"lock", nrbLock, 0xFFFu | nrbLock},
        {"unlock", nrbUnlock, 0xFFFu | nrbUnlock},
        {"run confirmation", nrbConfirmRuns, 0xFFFu | nrbConfirmRuns},
        {"decision to leave it alone", nrbLeaveAlone, 0xFFFu},
    };
    const qint64 firstId = 20;
    // There are five free devices, each with its own id and host.
    for (qint64 id = firstId; id < firstId + qint64(std::size(cases)); ++id)
        addDevice(id, QStringLiteral("10.0.1.%1").arg(id));
    start();
    // Two ticks bring each free device into the claim-sent state.
    advanceTick();
    advanceTick();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ASSERT_EQ(stateOf(i), ndsClaimSent) << cases[i].name;
        handler.raiseRequestOnDevice(cases[i].raised, firstId + i);
    }
    advanceTick();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(stateOf(i), ndsOwnershipCheck);
        // Each raised bit survives the claim next to the twelve data bits, except the leave-alone
        // decision, which the claim clears.
        EXPECT_EQ(pendingOf(i), cases[i].pendingAfterClaim);
    }

    // The stop ends its device at its first idle tick, not after the stop's whole wait.
    for (int i = 0; i < 5 && stateOf(0) != ndsTerminated; ++i)
        advanceTick();
    EXPECT_EQ(stateOf(0), ndsTerminated);
}

TEST_F(StateMachine, ARefusedClaimOrReleaseIsALoss)
{
    // The first device is free, and its claim is refused.
    addDevice().script("POST /config/quorlane-plus-mode", {403});
    TScriptedDevice& foreign = addDevice(8, QStringLiteral("10.0.0.8"));
    foreign.claimed = true;
    foreign.owner = "other-installation";
    foreign.script("POST /config/quorlane-plus-mode", {403});
    start();
    std::vector<TStep> claimed;
    std::vector<TStep> released;
    for (int t = 1; t <= 4; ++t) {
        // The take-over is raised at tick 3, while the foreign device is waiting for a decision.
        if (t == 3)
            handler.raiseRequestOnDevice(nrbTakeOver, 8);
        advanceTick();
        claimed.push_back(stepOf(0));
        released.push_back(stepOf(1));
    }
    // The refused claim is a loss on the tick its answer arrives, which is tick 3.
    EXPECT_EQ(claimed, (std::vector<TStep>{{30, 201}, {31, 0}, {10, 202}, {10, 0}}));
    EXPECT_EQ(released, (std::vector<TStep>{{30, 201}, {1, 207}, {32, 201}, {10, 202}}));
}

TEST_F(StateMachine, ASyncModeFoundActiveAtConnectIsLeftFirst)
{
    ownDevice().syncMode = true;
    start();
    // Sync mode found active is left first (21). The check is repeated (20), the status is read
    // (40), and the device goes idle (11, 204).
    EXPECT_EQ(ticks(6), (std::vector<TStep>{{30, 201}, {20, 203}, {21, 0}, {20, 0}, {40, 0}, {11, 204}}));
    EXPECT_FALSE(device().syncMode);
}

TEST_F(StateMachine, WithoutSyncModeTheStatusIsPolledAgainAfterFourIdleTicks)
{
    ownDevice();
    start();
    // Without sync mode the device stays idle for four ticks, starting with the 204 tick, then
    // reads the status again.
    EXPECT_EQ(ticks(10), (std::vector<TStep>{{30, 201}, {20, 203}, {40, 0}, {11, 204}, {11, 0}, {11, 0},
                                              {11, 0}, {40, 0}, {11, 204}, {11, 0}}));
    // Runs, PIN changes and the lock state are read only in sync mode.
    const auto keys = device().sentKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "GET /status"), 2);
    // The four keys are the ownership read, the sync-mode check and two status reads.
    EXPECT_EQ(keys.size(), 4u);
}

TEST_F(StateMachine, WaitingWorkForcesTheNextPollAtOnce)
{
    ownDevice();
    start();
    // After four ticks the device is idle.
    ticks(4);
    handler.raiseRequestOnDevice(nrbLock, instrumentId);
    // The pending lock makes the next tick a status poll rather than another idle tick.
    EXPECT_EQ(tick(), (TStep{40, 0}));
}

TEST_F(StateMachine, TheEnteringOfSyncModeRefusedBecauseItIsOnStartsTheTransfers)
{
    const QByteArray refusals[] = {R"({"message":"Sync mode is already enabled"})", R"({"message":"Device busy"})",
                                   "not json"};
    qint64 id = 100;
    for (const QByteArray& refusal : refusals) {
        ownDevice(++id).syncModeAvailable = true;
        scripted.back()->script("POST /sync-mode", {403, {}, refusal});
        // A pending users transfer makes each device try to enter sync mode.
        handler.raiseRequestOnDevice(drbUsers, id);
    }
    start();
    tickUntil(ndsEnteringSyncMode);
    // Device 1 reached the same state on the same tick, so the three devices are compared tick by
    // tick.
    ASSERT_EQ(stateOf(1), ndsEnteringSyncMode);
    std::vector<TStep> enabled;
    std::vector<TStep> busy;
    std::vector<TStep> unreadable;
    for (int t = 0; t < 2; ++t) {
        advanceTick();
        enabled.push_back(stepOf(0));
        busy.push_back(stepOf(1));
        unreadable.push_back(stepOf(2));
    }
    // A refusal saying sync mode is already enabled is taken as being in sync mode: the check at
    // 72 follows, then the transfers at 73.
    EXPECT_EQ(enabled, (std::vector<TStep>{{72, 0}, {73, 206}}));
    // The users still wait: the next poll comes at once.
    EXPECT_EQ(busy, (std::vector<TStep>{{11, 203}, {40, 0}}));
    EXPECT_EQ(unreadable, busy);
}

TEST_F(StateMachine, ALockRequestIsSentUntilTheDeviceReportsItselfLocked)
{
    ownDevice().syncModeAvailable = true;
    start();
    tickUntil(ndsIdle);
    takeKeys();
    handler.raiseRequestOnDevice(nrbLock, instrumentId);
    // After the poll the lock is sent (60). The lock state is read again (53) and shows the device
    // locked, so the device goes idle.
    EXPECT_EQ(ticks(8), (std::vector<TStep>{{40, 0}, {50, 0}, {51, 0}, {52, 0}, {53, 0}, {60, 0}, {53, 0}, {11, 203}}));
    EXPECT_TRUE(realtime.isDeviceLocked(instrumentId));
    EXPECT_EQ(pendingOf(0), 0u);

    handler.raiseRequestOnDevice(nrbUnlock, instrumentId);
    tickUntil(ndsUnlockSent, 10);
    tickUntil(ndsIdle, 10);
    EXPECT_FALSE(realtime.isDeviceLocked(instrumentId));
    auto keys = takeKeys();
    // One POST is the lock and one is the unlock, both sent after the earlier takeKeys.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "POST /locked"), 2);
}

TEST_F(StateMachine, LockedUsersUnsupportedAreNeitherReadNorSentUntilALoss)
{
    ownDevice().syncModeAvailable = true;
    // A 404 marks the locked-users read as unsupported.
    device().script("GET /users/locked-users", {404});
    start();
    tickUntil(ndsIdle);
    takeKeys();

    handler.raiseRequestOnDevice(drbUserLockout | drbUserUnlock, instrumentId);
    tickUntil(ndsTransfersBegin);
    EXPECT_EQ(tick(), (TStep{74, 0})); // nothing left to send: sync mode is left at once
    tickUntil(ndsIdle);
    // The poll omits the locked-users read, and no POST is sent for the user lock or unlock bits.
    std::vector<QByteArray> expected = pollKeys(false);
    expected.insert(expected.end(), {"POST /sync-mode", "GET /sync-mode", "POST /sync-mode", "GET /sync-mode"});
    EXPECT_EQ(takeKeys(), expected);
    EXPECT_TRUE(data.sent.empty());

    // After a loss the device is asked again.
    device().script("GET /status", {600});
    // A transport failure on the status forces a loss.
    tickUntil(ndsReconnectWait);
    tickUntil(ndsLockStateRequested);
    const auto keys = takeKeys();
    // After reconnecting, the locked-users read is attempted again: the loss cleared the
    // unsupported mark.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "GET /users/locked-users"), keys.end());
}

TEST_F(StateMachine, PinSettingsUnsupportedAreNotSentAgainUntilALoss)
{
    ownDevice().syncModeAvailable = true;
    device().script("POST /config/user-pin", {404});
    handler.raiseRequestOnDevice(drbPinSetup, instrumentId);
    start();
    tickUntil(ndsTransfer);
    // The refused pin settings end the transfers: sync mode is left (74, 205 and 75) and the
    // device goes idle.
    EXPECT_EQ(ticks(3), (std::vector<TStep>{{74, 205}, {75, 0}, {11, 203}}));
    // The instrument still waits for the data.
    EXPECT_TRUE(data.sent.empty());
    // The bit is dropped rather than kept pending, while dataSent is never called for it.
    EXPECT_EQ(pendingOf(0), 0u);

    takeKeys();
    handler.raiseRequestOnDevice(drbPinSetup, instrumentId);
    tickUntil(ndsTransfersBegin);
    tickUntil(ndsIdle);
    auto keys = takeKeys();
    // The pin settings are skipped while they are marked unsupported.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "POST /config/user-pin"), keys.end());

    device().script("GET /status", {601});
    handler.raiseRequestOnDevice(drbPinSetup, instrumentId);
    tickUntil(ndsReconnectWait);
    tickUntil(ndsTransfer);
    // After the loss the pin settings are sent again.
    EXPECT_EQ(device().requests.back().path, QByteArray("/config/user-pin"));
}

TEST_F(StateMachine, ARefusedTransferIsSentAgainWithinTheRetriesThenDropped)
{
    ownDevice().syncModeAvailable = true;
    // Four refusals are the first send and its three retries.
    for (int i = 0; i < 4; ++i)
        device().script("POST /users", {400});
    handler.raiseRequestOnDevice(drbUsers | drbPrograms, instrumentId);
    start();
    tickUntil(ndsTransfer);
    // Three times again, then the users are dropped and sync mode is left.
    EXPECT_EQ(ticks(4), (std::vector<TStep>{{73, 0}, {73, 0}, {73, 0}, {74, 0}}));
    const auto keys = device().sentKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "POST /users"), 4);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "POST /programs"), 0);
    EXPECT_TRUE(data.sent.empty());
    // The programs bit stays pending and was never sent, because sync mode was left once the users
    // were dropped.
    EXPECT_EQ(pendingOf(0), quint32(drbPrograms));
}

TEST_F(StateMachine, ATransferThatIsNeverAnsweredIsDroppedAfterTheTimeOut)
{
    ownDevice().syncModeAvailable = true;
    handler.raiseRequestOnDevice(drbUsers, instrumentId);
    start();
    tickUntil(ndsTransfersBegin);
    device().silent = true;
    // The users are sent on this tick, and the device goes silent from now on.
    EXPECT_EQ(tick(), (TStep{73, 206}));
    // About ten ticks without an answer drop the transfer, and sync mode is left (74).
    EXPECT_EQ(ticks(10), joined({repeated(9, {73, 0}), {{74, 0}}}));
    EXPECT_TRUE(data.sent.empty());
    EXPECT_EQ(pendingOf(0), 0u);
    // Leaving sync mode is never answered either, so a loss follows within ten ticks.
    EXPECT_EQ(ticks(10).back(), (TStep{10, 202}));
}

TEST_F(StateMachine, AnUnreadableStatusIsAskedAgainThenTheDeviceGoesIdle)
{
    ownDevice();
    for (int i = 0; i < 4; ++i)
        device().script("GET /status", {200, "no json"});
    start();
    // An unreadable status is read four times, the first read and three retries, and then the
    // device goes idle rather than being lost.
    EXPECT_EQ(ticks(7), (std::vector<TStep>{{30, 201}, {20, 203}, {40, 0}, {40, 0}, {40, 0}, {40, 0}, {11, 204}}));
}

TEST_F(StateMachine, ASlowAnswerWithinTheTimeOutIsTaken)
{
    ownDevice();
    // The answer arrives nine advances late, which is still within the time-out.
    device().script("GET /status", {200, R"({"state":8})", {}, 9});
    start();
    // Nine ticks pass waiting in state 40, then the device goes idle on the twelfth tick.
    EXPECT_EQ(ticks(12), joined({{{30, 201}, {20, 203}}, repeated(9, {40, 0}), {{11, 204}}}));
}

TEST_F(StateMachine, AStopEndsAnIdleOrWaitingDeviceAndPassesTheStatesInBetween)
{
    ownDevice().silent = true;
    start();
    handler.raiseRequestOnAllDevices(nrbTerminate);
    // The stop is pending before the first tick, but the device still starts by waiting for its
    // first answer.
    EXPECT_EQ(tick(), (TStep{30, 201}));
    EXPECT_EQ(ticks(10).back(), (TStep{10, 202}));
    // The tick after the loss terminates the device. With every device terminated, communication
    // is no longer active.
    EXPECT_EQ(tick(), (TStep{3, 209}));
    EXPECT_TRUE(handler.allDevicesTerminated());
    EXPECT_FALSE(handler.isCommunicationActive());
    // A terminated device posts no further events.
    EXPECT_EQ(tick(), (TStep{3, 0}));
}

} // namespace
