// The state machine of a network device: one step per tick of the communication handler.
#include "comm/DeviceDataSourceClass.h"
#include "comm/NetworkDeviceClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/SimpleJsonClass.h"

namespace {

// The device's answer to entering sync mode while it is in it already.
const QByteArray syncModeAlreadyEnabled = QByteArrayLiteral("Sync mode is already enabled");

// Only 600 and 601 count as a transport failure. Every other non-200 status, including 500, is
// treated as a reply that can be asked for again.
bool isTransportFailure(qint32 status)
{
    return status == 600 || status == 601;
}

// The boolean "active" of an answer: -1 when the answer cannot be read or lacks it.
int readActiveFlag(const TJSONParser& answer)
{
    // A parse error or a missing key gives -1, and so does a value that is not a boolean, through
    // the caught exception. readSyncModeState adds 1, turning -1, 0 and 1 into 0, 1 and 2.
    const TJSONValue* active = answer.error ? nullptr : answer.getValue("active");
    if (!active)
        return -1;
    try {
        return active->asBoolean() ? 1 : 0;
    } catch (const EJSONInvalidAccess&) {
        return -1;
    }
}

} // namespace

// --- Building blocks ---

void TNetworkDevice::enterState(qint32 next)
{
    // Each wait for a reply starts with a full 10-tick timeout and 3 retries. States entered
    // without this (idle, reconnect wait, foreign, left alone) wait for no reply.
    state = next;
    responseTimeout = responseTimeoutTicks;
    retriesLeft = retryBudget;
}

void TNetworkDevice::enterPollingIdle()
{
    // The event is online when sync mode is available and active otherwise. The next poll comes
    // after 4 ticks, unless countDownTimers zeroes the delay because work is pending.
    settled = true;
    event = links.realtimeData.isSyncModeAvailable(instrumentId) ? ndeOnline : ndeActive;
    delay = pollDelayTicks;
    state = ndsIdle;
}

void TNetworkDevice::handleConnectionLoss()
{
    // The unsupported flags are cleared so that the next connection probes those kinds again. The
    // wait is 25 ticks plus a draw from 0 to 29, so 25 to 54 ticks.
    settled = true;
    userLockingUnsupported = false;
    pinSettingsUnsupported = false;
    deviceClockUnsupported = false;
    event = ndeOffline;
    links.realtimeData.markDeviceOffline(instrumentId);
    delay = reconnectDelayTicks + links.random(reconnectDelaySpread);
    state = ndsReconnectWait;
}

void TNetworkDevice::sendReadRequestAndEnter(int kind, qint32 next)
{
    // When the worker is busy, the state and its timeout stay unchanged, so the current state's
    // own timeout runs on.
    if (sendSignedReadRequest(kind))
        enterState(next);
}

void TNetworkDevice::sendWriteRequestAndEnter(int kind, qint32 next)
{
    if (sendSignedWriteRequest(kind))
        enterState(next);
}

// Checked only in the reconnect wait, idle and left-alone states, so a stop never cuts into an
// exchange that is under way.
bool TNetworkDevice::takeTerminateRequest()
{
    if (!takeRequest(nrbTerminate))
        return false;
    event = ndeStopped;
    state = ndsTerminated;
    return true;
}

// 0 unreadable, 1 free (now ours to claim), 2 ours, 3 another installation's.
int TNetworkDevice::checkDeviceOwnership()
{
    const TJSONParser answer(worker->responseText());
    switch (readActiveFlag(answer)) {
    // Not active means the device is free. Setting ownerId to this installation's id first makes
    // the following claim carry and be signed with that id.
    case 0:
        ownerId = links.data.installationId();
        return 1;
    case 1:
        // An active device without an owner id is treated as unreadable.
        if (const TJSONValue* owner = answer.getValue("quorlanePlusId")) {
            ownerId = owner->asString();
            return ownerId == links.data.installationId() ? 2 : 3;
        }
        return 0;
    default:
        return 0;
    }
}

// 0 unreadable, 1 off, 2 on.
int TNetworkDevice::readSyncModeState() const
{
    return readActiveFlag(TJSONParser(worker->responseText())) + 1;
}

// 1 lock, 2 unlock, 0 nothing to change.  A request that the device's state already
// satisfies is done.
int TNetworkDevice::getLockAction()
{
    const bool locked = links.realtimeData.isDeviceLocked(instrumentId);
    // Unlock is checked before lock. For example, if both are pending while the device is
    // unlocked, the unlock bit is cleared and 0 is returned, and the lock bit waits for the next
    // poll round.
    if (pendingRequests & nrbUnlock) {
        if (locked)
            return 2;
        pendingRequests &= ~quint32(nrbUnlock);
        return 0;
    }
    if (pendingRequests & nrbLock) {
        if (!locked)
            return 1;
        pendingRequests &= ~quint32(nrbLock);
    }
    return 0;
}

// --- The step ---

void TNetworkDevice::runDeviceStateMachine()
{
    // Only the resting states are handled here. Every other state is waiting for a reply.
    switch (state) {
    case ndsStart:
        startConnection();
        return;
    case ndsReconnectWait:
        // The delay reaches 0 only through countDownTimers, which runs earlier in the same tick.
        if (!takeTerminateRequest() && delay == 0)
            startConnection();
        return;
    case ndsIdle:
        if (!takeTerminateRequest() && delay == 0)
            sendReadRequestAndEnter(nrkReadStatus, ndsStatusRequested);
        return;
    case ndsForeign:
        decideOnForeignDevice();
        return;
    case ndsLeftAlone:
        takeTerminateRequest();
        return;
    case ndsTerminated:
        return;
    case ndsTransfersBegin:
        beginTransfers();
        return;
    default:
        runWaitingState();
    }
}

void TNetworkDevice::startConnection()
{
    // With a busy worker, the device stays in its start or reconnect state and tries again on the
    // next tick.
    if (!sendSignedReadRequest(nrkReadOwnership))
        return;
    event = ndeConnecting;
    enterState(ndsOwnershipCheck);
}

// Waits for the user's decision; a stop does not end the wait.
void TNetworkDevice::decideOnForeignDevice()
{
    // A busy worker re-raises the take-over so the release is tried on the next tick. Leave-alone
    // is final: the left-alone state answers only a stop.
    if (takeRequest(nrbTakeOver)) {
        // Signed with the other installation's id, which the device still holds.
        if (sendSignedWriteRequest(nrkRelease)) {
            event = ndeConnecting;
            enterState(ndsReleaseSent);
        } else {
            raiseRequest(nrbTakeOver);
        }
    } else if (takeRequest(nrbLeaveAlone)) {
        settled = true;
        event = ndeIgnored;
        state = ndsLeftAlone;
    }
}

// A waiting state acts on a reply; once its time is up or a retry failed, its fallback
// follows in the same tick.
void TNetworkDevice::runWaitingState()
{
    // The state is remembered so that an answer which moved on to a new state is never followed by
    // a fallback, even when the timeout has reached 0.
    const qint32 waiting = state;
    const bool retryFailed = worker->hasReply() && !answerWaitingState(worker->statusCode());
    if (state == waiting && (responseTimeout == 0 || retryFailed))
        fallBack();
}

// The polling states fall back to idle, because the connection itself is still good. A failing
// transfer leaves sync mode. Every other state (ownership, claim, release, the sync-mode
// handshake) counts as a lost connection.
void TNetworkDevice::fallBack()
{
    switch (state) {
    case ndsStatusRequested:
    case ndsRunsRequested:
    case ndsChangedPinsRequested:
    case ndsLockedUsersRequested:
    case ndsLockStateRequested:
    case ndsLockSent:
    case ndsUnlockSent:
        enterPollingIdle();
        return;
    case ndsTransfer:
        dropTransferAndLeave();
        return;
    default:
        handleConnectionLoss();
    }
}

// Other replies than 200 of most states: a transport failure is a loss, anything else is
// asked again.  False when the retry failed.
bool TNetworkDevice::answerWithRetry(qint32 status, int kind)
{
    // Returns true after a loss, because the state has changed and no fallback is needed.
    if (!isTransportFailure(status))
        return retryRequest(kind);
    handleConnectionLoss();
    return true;
}

// False when a retry failed.
bool TNetworkDevice::answerWaitingState(qint32 status)
{
    const bool ok = status == 200;
    switch (state) {
    case ndsOwnershipCheck:
        // An ownership read is never retried: any status other than 200 counts as a loss.
        if (!ok) {
            handleConnectionLoss();
            return true;
        }
        return answerOwnership();
    case ndsClaimSent:
    case ndsReleaseSent: {
        const int kind = state == ndsClaimSent ? nrkClaim : nrkRelease;
        if (ok) {
            if (sendSignedReadRequest(nrkReadOwnership)) {
                // A device just claimed is sent everything there is.  A stop, lock or
                // confirmation raised meanwhile still waits; only a decision about another
                // installation's device is answered by the claim.
                if (state == ndsClaimSent)
                    pendingRequests = dataRequestBits | (pendingRequests & ~decisionRequestBits);
                // After a claim or a release, ownership is read again, and that answer decides the
                // next step as it does at connection time.
                enterState(ndsOwnershipCheck);
            }
            return true;
        }
        // A claim or release the device refuses with 403 ends in the reconnect wait.
        if (status == 403) {
            handleConnectionLoss();
            return true;
        }
        return answerWithRetry(status, kind);
    }
    case ndsSyncModeCheck:
        // Even the device's own installation leaves a sync mode that is found on at connection
        // time before it polls.
        return answerSyncMode(
            status, [this] { sendReadRequestAndEnter(nrkReadStatus, ndsStatusRequested); },
            [this] { sendWriteRequestAndEnter(nrkLeaveSyncMode, ndsLeavingFoundSyncMode); });
    case ndsLeavingFoundSyncMode:
        if (ok)
            sendReadRequestAndEnter(nrkReadSyncMode, ndsSyncModeCheck);
        else if (status == 400 || status == 401)
            return retrySignedWriteRequest(nrkLeaveSyncMode);
        else
            handleConnectionLoss();
        return true;
    case ndsStatusRequested:
        return ok ? answerStatus() : answerWithRetry(status, nrkReadStatus);
    case ndsRunsRequested:
        if (!ok)
            return answerWithRetry(status, nrkReadRuns);
        // The flag is set only when the store reports that it took the reply. answerLockState and
        // beginTransfers read it.
        if (links.realtimeData.storeRunsReply(worker->responseText(), instrumentId))
            runsReceived = true;
        sendReadRequestAndEnter(nrkReadChangedPins, ndsChangedPinsRequested);
        return true;
    case ndsChangedPinsRequested:
        if (!ok)
            return answerWithRetry(status, nrkReadChangedPins);
        if (links.realtimeData.storeChangedPinsReply(worker->responseText(), instrumentId))
            changedPinsReceived = true;
        // Once the locked-users read has been refused, it is skipped until the next connection.
        if (userLockingUnsupported)
            sendReadRequestAndEnter(nrkReadLockState, ndsLockStateRequested);
        else
            sendReadRequestAndEnter(nrkReadLockedUsers, ndsLockedUsersRequested);
        return true;
    case ndsLockedUsersRequested:
        // 404 marks user locking as unsupported, and the lock state is read next, as after a
        // success.
        if (status == 404)
            userLockingUnsupported = true;
        else if (!ok)
            return answerWithRetry(status, nrkReadLockedUsers);
        else
            links.realtimeData.applyLockedUsers(worker->responseText(), instrumentId);
        sendReadRequestAndEnter(nrkReadLockState, ndsLockStateRequested);
        return true;
    case ndsLockStateRequested:
        return ok ? answerLockState() : answerWithRetry(status, nrkReadLockState);
    case ndsLockSent:
    case ndsUnlockSent:
        if (!ok)
            return answerWithRetry(status, state == ndsLockSent ? nrkLock : nrkUnlock);
        // Reading the lock state again lets getLockAction see the result and clear the pending
        // bit.
        sendReadRequestAndEnter(nrkReadLockState, ndsLockStateRequested);
        return true;
    case ndsEnteringSyncMode:
        return answerEnteringSyncMode(status);
    case ndsSyncModeConfirmation:
        // If sync mode is off, the exchange is abandoned for this round. The received-data flags
        // stay set for the next attempt.
        return answerSyncMode(status, [this] { enterPollingIdle(); }, [this] { enterState(ndsTransfersBegin); });
    case ndsTransfer:
        return answerTransfer(status);
    case ndsLeavingSyncMode:
        if (!ok)
            return answerWithRetry(status, nrkLeaveSyncMode);
        sendReadRequestAndEnter(nrkReadSyncMode, ndsSyncModeEndConfirmation);
        return true;
    case ndsSyncModeEndConfirmation:
        // If the device is still in sync mode, it is asked again to leave.
        return answerSyncMode(status, [this] { enterPollingIdle(); },
                              [this] { sendWriteRequestAndEnter(nrkLeaveSyncMode, ndsLeavingSyncMode); });
    // A reply in a state without a handler is ignored.
    default:
        return true;
    }
}

bool TNetworkDevice::answerOwnership()
{
    switch (checkDeviceOwnership()) {
    case 1:
        sendWriteRequestAndEnter(nrkClaim, ndsClaimSent);
        return true;
    case 2:
        if (sendSignedReadRequest(nrkReadSyncMode)) {
            event = ndeOnline;
            enterState(ndsSyncModeCheck);
        }
        return true;
    case 3:
        // No reply is awaited here, so the state is set directly, and decideOnForeignDevice waits
        // for the user.
        event = ndeForeign;
        state = ndsForeign;
        return true;
    default:
        handleConnectionLoss();
        return true;
    }
}

// The sync-mode read: off and on lead on as the state says; an unreadable answer is asked
// for again.
bool TNetworkDevice::answerSyncMode(qint32 status, const std::function<void()>& whenOff,
                                    const std::function<void()>& whenOn)
{
    // An unreadable answer is asked for again. Once the retries are spent, false makes
    // runWaitingState fall back.
    if (status != 200)
        return answerWithRetry(status, nrkReadSyncMode);
    switch (readSyncModeState()) {
    case 1:
        whenOff();
        return true;
    case 2:
        whenOn();
        return true;
    default:
        return retrySignedReadRequest(nrkReadSyncMode);
    }
}

bool TNetworkDevice::answerStatus()
{
    // A status the manager cannot take is asked for again, within the retry budget.
    if (!links.realtimeData.updateDeviceStatus(worker->responseText(), instrumentId))
        return retrySignedReadRequest(nrkReadStatus);
    // Without sync mode, the runs, PINs and locks are not read in this round.
    if (!links.realtimeData.isSyncModeAvailable(instrumentId)) {
        enterPollingIdle();
        return true;
    }
    // Cleared before the reads of this round, so that only what those reads report leads into a
    // sync-mode exchange.
    runsReceived = false;
    changedPinsReceived = false;
    sendReadRequestAndEnter(nrkReadRuns, ndsRunsRequested);
    return true;
}

bool TNetworkDevice::answerLockState()
{
    links.realtimeData.updateLockState(worker->responseText(), instrumentId);
    switch (getLockAction()) {
    case 1:
        sendWriteRequestAndEnter(nrkLock, ndsLockSent);
        return true;
    case 2:
        sendWriteRequestAndEnter(nrkUnlock, ndsUnlockSent);
        return true;
    default:
        break;
    }
    // Sync mode is entered only when something was received or something is waiting to be sent.
    // With a busy worker, the state stays, and its timeout falls back to idle.
    if (!runsReceived && !changedPinsReceived && (pendingRequests & transferRequestBits) == 0) {
        enterPollingIdle();
    } else if (sendSignedWriteRequest(nrkEnterSyncMode)) {
        event = ndeTransfer;
        enterState(ndsEnteringSyncMode);
    }
    return true;
}

bool TNetworkDevice::answerEnteringSyncMode(qint32 status)
{
    if (status == 200) {
        sendReadRequestAndEnter(nrkReadSyncMode, ndsSyncModeConfirmation);
        return true;
    }
    if (status != 403)
        return answerWithRetry(status, nrkEnterSyncMode);
    // A 403 carrying the already-enabled message counts as being in sync mode, and transfers begin
    // at once. Any other 403 gives up for this round.
    const TJSONParser refusal(worker->errorText());
    const TJSONValue* message = refusal.error ? nullptr : refusal.getValue("message");
    if (message && message->asString() == syncModeAlreadyEnabled)
        enterState(ndsTransfersBegin);
    else
        enterPollingIdle();
    return true;
}

// --- The transfer sequence ---

void TNetworkDevice::beginTransfers()
{
    dropUnsupportedTransfers();
    // Handed on once: should the exchange not go on at once, this state runs again.
    if (runsReceived)
        links.realtimeData.importDownloadedRuns(instrumentId);
    if (changedPinsReceived)
        links.realtimeData.applyChangedPins(instrumentId);
    runsReceived = false;
    changedPinsReceived = false;
    // Any result other than 2 (nothing left, only a lock change, or a busy worker) leaves sync
    // mode at once.
    if (sendNextPendingData() == 2) {
        event = ndeTransferSequence;
        enterState(ndsTransfer);
    } else {
        leaveSyncMode();
    }
}

bool TNetworkDevice::answerTransfer(qint32 status)
{
    // 404 skips the kind and 400 or 401 resends it. A transport failure is a loss, and any other
    // status abandons the transfer.
    switch (status) {
    case 200:
        confirmSentData();
        sendNextTransfer();
        break;
    case 404:
        markTransferUnsupported();
        sendNextTransfer();
        break;
    case 400:
    case 401:
        resendTransfer();
        break;
    case 600:
    case 601:
        handleConnectionLoss();
        break;
    default:
        dropTransferAndLeave();
    }
    return true;
}

void TNetworkDevice::sendNextTransfer()
{
    switch (sendNextPendingData()) {
    case 2:
        enterState(ndsTransfer);
        return;
    case 3:
        // The transfer event is reported only when everything was sent, not when only a lock
        // change remains.
        event = ndeTransfer;
        leaveSyncMode();
        return;
    case 0:
        leaveSyncMode();
        return;
    default:
        // The worker is busy: the time-out decides.
        return;
    }
}

void TNetworkDevice::resendTransfer()
{
    // A resend goes through sendNextPendingData, so it sends the first bit still pending in
    // transferOrder. The retry count and the timeout are renewed only when the request went out.
    if (retriesLeft == 0) {
        dropTransferAndLeave();
        return;
    }
    if (sendNextPendingData() == 2) {
        --retriesLeft;
        responseTimeout = responseTimeoutTicks;
    }
}

// The instrument's update flag stays set: the data go out at a later exchange.
void TNetworkDevice::dropTransferAndLeave()
{
    pendingRequests &= ~currentTransfer;
    currentTransfer = 0;
    leaveSyncMode();
}

void TNetworkDevice::leaveSyncMode()
{
    // A busy worker leaves the state unchanged. From the transfer states, the timeout then falls
    // back.
    sendWriteRequestAndEnter(nrkLeaveSyncMode, ndsLeavingSyncMode);
}
