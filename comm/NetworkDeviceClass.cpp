/*
 * Maps each request kind to a device path and a read or write flag, builds the JSON body and the
 * SHA-1 signature of a device's requests, and hands them to the device's worker. It also keeps the
 * device's pending request bits, which the state machine takes one at a time. A signature hashes
 * the shared signing constant, the owner id as the device last reported it (empty before the first
 * ownership answer) and the hex SHA-1 of the body. During a sync-mode exchange,
 * sendNextPendingData picks the first pending bit in transferOrder and records it in
 * currentTransfer. After the reply, confirmSentData or markTransferUnsupported clears that bit.
 */
#include "comm/NetworkDeviceClass.h"

#include "comm/DeviceDataSourceClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "data/SimpleJsonClass.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <array>

namespace {

// One row of the request table: the device path, and whether the request sends a body (a write) or
// not (a read).
struct TRequestKind
{
    const char* path;
    bool write;
};

// Indexed by NetworkRequestKind, so the rows follow that enum's order. Several kinds share a path
// and differ only in their body: for example, 12 and 13 (lock, unlock) both go to "/locked".
const std::array<TRequestKind, networkRequestKindCount> requestKinds = {{
    {"/config/quorlane-plus-mode", false},
    {"/config/quorlane-plus-mode", true},
    {"/config/quorlane-plus-mode", true},
    {"/status", false},
    {"/runs", false},
    {"/runs/confirm-transfer", true},
    {"/users/changed-pins", false},
    {"/users/confirm-changed-pins", true},
    {"/users/locked-users", false},
    {"/users/lock-users", true},
    {"/users/unlock-users", true},
    {"/locked", false},
    {"/locked", true},
    {"/locked", true},
    {"/sync-mode", false},
    {"/sync-mode", true},
    {"/sync-mode", true},
    {"/users", true},
    {"/programs", true},
    {"/result-codes/blood-bags", true},
    {"/result-codes/runs", true},
    {"/blood-bags/whitelist", true},
    {"/config/barcode-validation", true},
    {"/config/gmp", true},
    {"/config/user-pin", true},
    {"/config/locking", true},
    {"/date-time", true},
}};

// Pairs a pending-request bit with the write request kind that carries its data.
struct TTransfer
{
    quint32 bit;
    int kind;
};

// The order in which a sync-mode exchange sends what is pending: the confirmations first,
// then the data kinds (the PIN settings before the lock events, the lock-out lists last).
const std::array<TTransfer, 14> transferOrder = {{
    {nrbConfirmRuns, nrkConfirmRuns},
    {nrbConfirmPins, nrkConfirmPins},
    {drbUsers, nrkUsers},
    {drbPrograms, nrkPrograms},
    {drbBagResults, nrkBagResultCodes},
    {drbRunResults, nrkRunResultCodes},
    {drbBagSchedule, nrkBagWhitelist},
    {drbBcrOptions, nrkBarcodeOptions},
    {drbGmpConfig, nrkGmpSettings},
    {drbPinSetup, nrkPinSettings},
    {drbLockEvents, nrkLockEvents},
    {drbDeviceClock, nrkDeviceClock},
    {drbUserLockout, nrkLockUsers},
    {drbUserUnlock, nrkUnlockUsers},
}};

// Guards every table lookup: a negative kind or a kind of 27 or more gives an empty path and
// counts as a read.
bool isValidKind(int kind)
{
    return kind >= 0 && kind < networkRequestKindCount;
}

// The request bit whose data a write request of that kind carries; 0 for the others.
quint32 bitOfKind(int kind)
{
    // A linear scan of the transfer table. For example, nrkUsers (17) yields drbUsers, while a
    // read kind or nrkLock yields 0.
    for (const TTransfer& transfer : transferOrder) {
        if (transfer.kind == kind)
            return transfer.bit;
    }
    return 0;
}

QByteArray activeBody(bool active)
{
    return active ? QByteArrayLiteral(R"({"active":true})") : QByteArrayLiteral(R"({"active":false})");
}

// The claim marks the device active under ownerId, which checkDeviceOwnership has just set to this
// installation's id.
QByteArray claimBody(const QByteArray& ownerId)
{
    TJSONBuilder json;
    json.beginObject();
    json.addBoolean("active", 1);
    json.addString("quorlanePlusId", ownerId);
    json.endObject();
    return json.getText();
}

} // namespace

// The default random source of TNetworkDeviceLinks. QRandomGenerator::bounded gives a uniform
// value in [0, count) and needs count above 0.
int drawRandom(int count)
{
    return int(QRandomGenerator::global()->bounded(count));
}

// Takes ownership of the worker. The links are copied, but their references stay bound to the same
// data source and realtime manager.
TNetworkDevice::TNetworkDevice(const QString& deviceHost, qint64 id, std::unique_ptr<TDeviceWorker> carrier,
                               const TNetworkDeviceLinks& deviceLinks)
    : instrumentId(id), host(deviceHost), links(deviceLinks), worker(std::move(carrier))
{}

QByteArray TNetworkDevice::requestPath(int kind)
{
    return isValidKind(kind) ? QByteArray(requestKinds[std::size_t(kind)].path) : QByteArray();
}

bool TNetworkDevice::isWriteRequest(int kind)
{
    return isValidKind(kind) && requestKinds[std::size_t(kind)].write;
}

QByteArray TNetworkDevice::calculateSha1Hex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

// pendingRequests and currentTransfer are left as they are. The unsupported flags are cleared, so
// a new start probes every kind again.
void TNetworkDevice::resetForStart()
{
    ownerId.clear();
    state = ndsStart;
    responseTimeout = 0;
    retriesLeft = 0;
    delay = 0;
    runsReceived = false;
    changedPinsReceived = false;
    userLockingUnsupported = false;
    pinSettingsUnsupported = false;
    deviceClockUnsupported = false;
    event = 0;
    settled = false;
}

bool TNetworkDevice::takeRequest(quint32 bit)
{
    // When given several bits, it returns true if any of them is pending, and clears them all.
    const bool pending = (pendingRequests & bit) != 0;
    pendingRequests &= ~bit;
    return pending;
}

qint32 TNetworkDevice::takeEvent()
{
    // Returns 0 when no event is waiting.
    const qint32 taken = event;
    event = 0;
    return taken;
}

// --- Requests ---

QByteArray TNetworkDevice::signRequest(const QByteArray& body) const
{
    // The owner id is part of every signature, so changing ownerId changes how each later request
    // is signed. decideOnForeignDevice uses this to sign a release with the other installation's
    // id.
    return calculateSha1Hex(links.signingConstant + ownerId + calculateSha1Hex(body));
}

QByteArray TNetworkDevice::buildRequestBody(int kind) const
{
    // Filled only by the two confirmation cases, through the realtime manager's out-parameter.
    QByteArray body;
    switch (kind) {
    case nrkClaim:
        return claimBody(ownerId);
    case nrkRelease:
    case nrkLeaveSyncMode:
        return activeBody(false);
    case nrkEnterSyncMode:
        return activeBody(true);
    case nrkLock:
        return QByteArrayLiteral(R"({"locked":true})");
    case nrkUnlock:
        return QByteArrayLiteral(R"({"locked":false})");
    case nrkConfirmRuns:
        links.realtimeData.buildConfirmRunsJson(body, instrumentId);
        return body;
    case nrkConfirmPins:
        links.realtimeData.buildConfirmPinsJson(body, instrumentId);
        return body;
    default:
        // Covers the data kinds 17 to 26: bitOfKind turns the kind into its data bit (nrkPrograms
        // becomes drbPrograms) for the data source.
        return links.data.buildDataBody(bitOfKind(kind), instrumentId);
    }
}

bool TNetworkDevice::sendSignedReadRequest(int kind)
{
    if (!worker->isDone() || !isValidKind(kind))
        return false;
    // A read has no body, so it is signed over the empty byte array.
    worker->startReadRequest(signRequest(QByteArray()), requestPath(kind));
    return true;
}

bool TNetworkDevice::sendSignedWriteRequest(int kind)
{
    if (!worker->isDone() || !isValidKind(kind))
        return false;
    // The body is built once, so the bytes that are signed are the bytes that are sent.
    const QByteArray body = buildRequestBody(kind);
    worker->startBodyRequest(signRequest(body), requestPath(kind), body);
    return true;
}

bool TNetworkDevice::retrySignedReadRequest(int kind)
{
    // The budget is checked first, so a spent budget returns false even when the worker is free. A
    // busy worker leaves the budget untouched.
    if (retriesLeft == 0 || !worker->isDone())
        return false;
    --retriesLeft;
    return sendSignedReadRequest(kind);
}

bool TNetworkDevice::retrySignedWriteRequest(int kind)
{
    if (retriesLeft == 0 || !worker->isDone())
        return false;
    --retriesLeft;
    return sendSignedWriteRequest(kind);
}

bool TNetworkDevice::retryRequest(int kind)
{
    // The table decides between a read and a write, so a retry repeats the request the state sent.
    return isWriteRequest(kind) ? retrySignedWriteRequest(kind) : retrySignedReadRequest(kind);
}

// --- The tick's counters ---

void TNetworkDevice::countDownTimers()
{
    // Stops at 0, which runWaitingState reads as the reply having timed out.
    if (responseTimeout > 0)
        --responseTimeout;
    // While lock, unlock or data work is pending, the poll delay is held at 0 so the idle state
    // polls on its next step. The reconnect wait is exempt, so pending work never shortens the
    // back-off after a loss.
    if ((pendingRequests & workRequestBits) != 0 && state != ndsReconnectWait)
        delay = 0;
    else if (delay > 0)
        --delay;
}

// --- Transfers of a sync-mode exchange ---

int TNetworkDevice::sendNextPendingData()
{
    // Cleared first, so that results 0, 1 and 3 leave nothing for confirmSentData to confirm.
    currentTransfer = 0;
    if ((pendingRequests & transferRequestBits) == 0)
        return 3;
    // The first pending bit in table order wins. For example, with the run confirmation and
    // drbUsers both pending, the confirmation goes first.
    for (const TTransfer& transfer : transferOrder) {
        if ((pendingRequests & transfer.bit) == 0)
            continue;
        // A busy worker returns 1 with currentTransfer still 0, and the bit stays pending.
        if (!sendSignedWriteRequest(transfer.kind))
            return 1;
        currentTransfer = transfer.bit;
        return 2;
    }
    return 0;
}

void TNetworkDevice::confirmSentData()
{
    // Each kind of transfer tells its own source that it went out, and only then is its bit
    // cleared. With currentTransfer at 0, nothing happens.
    if ((currentTransfer & dataRequestBits) != 0)
        links.data.dataSent(currentTransfer, instrumentId);
    else if (currentTransfer == nrbConfirmRuns)
        links.realtimeData.clearConfirmedRuns(instrumentId);
    else if (currentTransfer == nrbConfirmPins)
        links.realtimeData.clearConfirmedPins(instrumentId);
    pendingRequests &= ~currentTransfer;
}

void TNetworkDevice::markTransferUnsupported()
{
    // Only the PIN settings and the device clock are remembered as unsupported. Any other kind
    // refused with 404 is dropped for this exchange only and can be raised again.
    if (currentTransfer == drbPinSetup)
        pinSettingsUnsupported = true;
    else if (currentTransfer == drbDeviceClock)
        deviceClockUnsupported = true;
    pendingRequests &= ~currentTransfer;
}

void TNetworkDevice::dropUnsupportedTransfers()
{
    // handleConnectionLoss clears these flags, so after a reconnect these kinds are tried again.
    if (deviceClockUnsupported)
        pendingRequests &= ~quint32(drbDeviceClock);
    if (userLockingUnsupported)
        pendingRequests &= ~quint32(drbUserLockout | drbUserUnlock);
    if (pinSettingsUnsupported)
        pendingRequests &= ~quint32(drbPinSetup);
}
