#pragma once

#include "comm/DeviceWorkerClass.h"
#include "platform/PostedMessage.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class TDeviceDataSource;
class TRealtimeDataManager;

// The request bits of a network device besides the twelve data bits (DeviceRequestBit).
enum NetworkRequestBit : quint32
{
    nrbConfirmRuns = 0x10000,
    nrbConfirmPins = 0x20000,
    nrbLock = 0x100000,
    nrbUnlock = 0x200000,
    nrbLeaveAlone = 0x10000000,
    nrbTakeOver = 0x20000000,
    nrbTerminate = 0x40000000,
};
inline constexpr quint32 dataRequestBits = 0xFFF;
// The user's answer about a device of another installation.
inline constexpr quint32 decisionRequestBits = nrbLeaveAlone | nrbTakeOver;
// Work is waiting: the next poll comes at once.
inline constexpr quint32 workRequestBits = 0x300FFF;
// Something to exchange in sync mode.
inline constexpr quint32 transferRequestBits = 0x330FFF;

// The request kinds: an index into the table of paths.
enum NetworkRequestKind : int
{
    nrkReadOwnership = 0,
    nrkClaim = 1,
    nrkRelease = 2,
    nrkReadStatus = 3,
    nrkReadRuns = 4,
    nrkConfirmRuns = 5,
    nrkReadChangedPins = 6,
    nrkConfirmPins = 7,
    nrkReadLockedUsers = 8,
    nrkLockUsers = 9,
    nrkUnlockUsers = 10,
    nrkReadLockState = 11,
    nrkLock = 12,
    nrkUnlock = 13,
    nrkReadSyncMode = 14,
    nrkEnterSyncMode = 15,
    nrkLeaveSyncMode = 16,
    nrkUsers = 17,
    nrkPrograms = 18,
    nrkBagResultCodes = 19,
    nrkRunResultCodes = 20,
    nrkBagWhitelist = 21,
    nrkBarcodeOptions = 22,
    nrkGmpSettings = 23,
    nrkPinSettings = 24,
    nrkLockEvents = 25,
    nrkDeviceClock = 26,
};
inline constexpr int networkRequestKindCount = 27;

// The states of a device's state machine.
enum NetworkDeviceState : qint32
{
    ndsStart = 0,
    ndsForeign = 1,
    ndsLeftAlone = 2,
    ndsTerminated = 3,
    ndsReconnectWait = 10,
    ndsIdle = 11,
    ndsSyncModeCheck = 20,
    ndsLeavingFoundSyncMode = 21,
    ndsOwnershipCheck = 30,
    ndsClaimSent = 31,
    ndsReleaseSent = 32,
    ndsStatusRequested = 40,
    ndsRunsRequested = 50,
    ndsChangedPinsRequested = 51,
    ndsLockedUsersRequested = 52,
    ndsLockStateRequested = 53,
    ndsLockSent = 60,
    ndsUnlockSent = 61,
    ndsEnteringSyncMode = 70,
    ndsSyncModeConfirmation = 71,
    ndsTransfersBegin = 72,
    ndsTransfer = 73,
    ndsLeavingSyncMode = 74,
    ndsSyncModeEndConfirmation = 75,
};

// The events a device reports to the windows registered with the communication handler
// (WM_USER+1, wParam; lParam the instrument id's low 32 bits).
inline constexpr quint32 networkDeviceMessage = WM_USER + 1;
enum NetworkDeviceEvent : qint32
{
    ndeConnecting = 201,
    ndeOffline = 202,
    ndeOnline = 203,
    ndeActive = 204,
    ndeTransfer = 205,
    ndeTransferSequence = 206,
    ndeForeign = 207,
    ndeIgnored = 208,
    ndeStopped = 209,
};

// A uniform whole number from 0 to count - 1.
using TRandomSource = std::function<int(int count)>;
int drawRandom(int count);

struct TNetworkDeviceLinks
{
    TDeviceDataSource& data;
    TRealtimeDataManager& realtimeData;
    // 24 lower-case hex digits shared with the devices.
    QByteArray signingConstant;
    TRandomSource random = drawRandom;
};

// One network centrifuge: its pending request bits, its owner identity, the signing and
// hand-over of its requests to its worker, and the state machine that connects to it,
// settles who owns it, polls it and exchanges data with it, one step per tick.  Main
// thread only; the worker is the only other thread that touches the device's requests.
class TNetworkDevice
{
public:
    static constexpr qint32 responseTimeoutTicks = 10;
    static constexpr qint32 retryBudget = 3;
    static constexpr qint32 pollDelayTicks = 4;
    // A reconnect waits this many ticks plus a draw below the spread.
    static constexpr qint32 reconnectDelayTicks = 25;
    static constexpr qint32 reconnectDelaySpread = 30;

    TNetworkDevice(const QString& deviceHost, qint64 id, std::unique_ptr<TDeviceWorker> carrier,
                   const TNetworkDeviceLinks& deviceLinks);
    TNetworkDevice(const TNetworkDevice&) = delete;
    TNetworkDevice& operator=(const TNetworkDevice&) = delete;

    // The request table.
    static QByteArray requestPath(int kind);
    static bool isWriteRequest(int kind);
    // SHA-1 of the bytes as 40 lower-case hex digits.
    static QByteArray calculateSha1Hex(const QByteArray& text);

    qint64 getInstrumentId() const { return instrumentId; }
    const QString& getHost() const { return host; }
    qint32 getState() const { return state; }
    // Empty until the first ownership answer.
    const QByteArray& getOwnerId() const { return ownerId; }
    quint32 getPendingRequests() const { return pendingRequests; }

    // Everything but the pending bits starts anew: bits raised before a start are served.
    void resetForStart();
    void raiseRequest(quint32 bits) { pendingRequests |= bits; }
    // True, and the bit cleared, when it was pending.
    bool takeRequest(quint32 bit);
    bool hasPendingEvent() const { return event != 0; }
    qint32 takeEvent();
    bool isSettled() const { return settled; }
    bool isTerminated() const { return state == ndsTerminated; }

    // False without effect while the worker is busy.
    bool sendSignedReadRequest(int kind);
    bool sendSignedWriteRequest(int kind);
    // False, too, once the state's retries are spent.
    bool retrySignedReadRequest(int kind);
    bool retrySignedWriteRequest(int kind);

    // One tick: the counters, then one step of the state machine.
    void countDownTimers();
    void runDeviceStateMachine();

    // The next transfer of a sync-mode exchange: 3 nothing left, 0 only a lock change is
    // left, 1 the worker is busy, 2 sent.
    int sendNextPendingData();
    void confirmSentData();
    void markTransferUnsupported();
    void dropUnsupportedTransfers();

private:
    QByteArray signRequest(const QByteArray& body) const;
    QByteArray buildRequestBody(int kind) const;
    bool retryRequest(int kind);

    // Building blocks of the state machine.
    void enterState(qint32 next);
    void enterPollingIdle();
    void handleConnectionLoss();
    void sendReadRequestAndEnter(int kind, qint32 next);
    void sendWriteRequestAndEnter(int kind, qint32 next);
    bool takeTerminateRequest();
    void startConnection();
    void decideOnForeignDevice();
    void beginTransfers();
    void runWaitingState();
    bool answerWaitingState(qint32 status);
    bool answerWithRetry(qint32 status, int kind);
    void fallBack();
    int checkDeviceOwnership();
    int readSyncModeState() const;
    int getLockAction();
    bool answerOwnership();
    bool answerSyncMode(qint32 status, const std::function<void()>& whenOff, const std::function<void()>& whenOn);
    bool answerStatus();
    bool answerLockState();
    bool answerEnteringSyncMode(qint32 status);
    bool answerTransfer(qint32 status);
    void sendNextTransfer();
    void resendTransfer();
    void dropTransferAndLeave();
    void leaveSyncMode();

    const qint64 instrumentId;
    const QString host;
    QByteArray ownerId;
    qint32 state = ndsStart;
    qint32 responseTimeout = 0;
    qint32 retriesLeft = 0;
    // Ticks: until the next poll while idle, until the next attempt after a loss.
    qint32 delay = 0;
    quint32 pendingRequests = 0;
    quint32 currentTransfer = 0;
    bool runsReceived = false;
    bool changedPinsReceived = false;
    bool userLockingUnsupported = false;
    bool pinSettingsUnsupported = false;
    bool deviceClockUnsupported = false;
    qint32 event = 0;
    bool settled = false;
    TNetworkDeviceLinks links;
    std::unique_ptr<TDeviceWorker> worker;
};
