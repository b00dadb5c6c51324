/*
 * Keeps one record per network instrument and turns the JSON answers of the devices' state
 * machines into those records. Each answer is parsed with TJSONParser and read by the helpers in
 * the anonymous namespace. Status answers are read into a copy, which replaces the stored one only
 * when reading succeeds. Runs and changed-PIN replies are first kept by storeReply and processed
 * later; applying them fills the id lists that the confirmation bodies are built from.
 * addInstrument must come first, because answers for an instrument without a record are ignored.
 * Windows registered for an instrument learn of changes through messages posted by notify.
 */
#include "comm/RealtimeDataManagerClass.h"

#include "comm/DeviceAnswerReading.h"
#include "comm/NetworkDeviceClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "data/UserManagerClass.h"
#include "platform/Windows1252.h"

#include <algorithm>

// Starts null.
TRealtimeDataManager* RealtimeDataManager = nullptr;

namespace {

// An ACE value is stored as the mantissa in hundredths in the upper 16 bits and the
// exponent in the lower 16 bits.
constexpr std::int64_t aceFieldLimit = 0xFFFF;

// A value that cannot be stored where it belongs; handled like a wrong type.
class EValueOutOfRange
{};

// Leaves the settings untouched unless all three keys are present. Example: predecimal 1, decimal
// 25 and exponent 3 give a mantissa of 125, stored as 125 << 16 | 3 = 8192003. A part outside
// 0..0xFFFF throws, and updateDeviceStatus then discards the whole answer.
void readAceValue(const TJSONObject& ace, TSettingsInformation& settings)
{
    const TJSONValue* predecimal = ace.getValue("predecimal");
    const TJSONValue* decimal = ace.getValue("decimal");
    const TJSONValue* exponent = ace.getValue("exponent");
    if (!predecimal || !decimal || !exponent)
        return;
    const std::int64_t mantissa = predecimal->asInteger() * 100 + decimal->asInteger();
    const std::int64_t power = exponent->asInteger();
    if (mantissa < 0 || mantissa > aceFieldLimit || power < 0 || power > aceFieldLimit)
        throw EValueOutOfRange();
    settings.ACE_VALUE = quint32(mantissa << 16 | power);
    settings.setAceValueActive(true);
    // An ACE value and hold mode exclude each other.
    settings.setHoldModeActive(false);
}

// `readSettingsValues`: one object of actual or set values into a step record.
void readSettingsValues(const TJSONObject& values, TSettingsInformation& settings)
{
    // An "aceValue" object takes precedence over "processingTime". In that branch a missing
    // "processingTime" is read as hold mode.
    if (const TJSONObject* ace = values.getObject("aceValue")) {
        readAceValue(*ace, settings);
    } else {
        const TJSONValue* time = values.getValue("processingTime");
        if (time)
            settings.RUNTIME = readInteger(*time);
        settings.setHoldModeActive(!time);
        settings.setAceValueActive(false);
    }
    // If both "rcf" and "rpm" are sent, both speeds are stored, but "rpm" is read second, so the
    // RCF flag ends up false.
    readIntegerIfPresent(values, "rcf", [&](std::int32_t v) {
        settings.SPEED_RCF = v;
        settings.setRcfValueActive(true);
    });
    readIntegerIfPresent(values, "rpm", [&](std::int32_t v) {
        settings.SPEED_RPM = v;
        settings.setRcfValueActive(false);
    });
    // Reset first, so the flag is true only when this object carries "brakeOffSpeed".
    settings.setBrakeOffActive(false);
    readIntegerIfPresent(values, "brakeOffSpeed", [&](std::int32_t v) {
        settings.BRAKE_OFF = v;
        settings.setBrakeOffActive(true);
    });
    readIntegerIfPresent(values, "temperature", [&](std::int32_t v) { settings.TEMPERATURE = v; });
    readIntegerIfPresent(values, "accelerationProfile", [&](std::int32_t v) { settings.ACCELERATION = v; });
    readIntegerIfPresent(values, "decelerationProfile", [&](std::int32_t v) { settings.DECELERATION = v; });
    readBooleanIfPresent(values, "slowStartEnabled", [&](bool v) { settings.setSlowStartActive(v); });
    readBooleanIfPresent(values, "slowStopEnabled", [&](bool v) { settings.setSlowStopActive(v); });
    // Only an option of 2 turns the at-speed timer on; any other value turns it off.
    readIntegerIfPresent(values, "timerOption", [&](std::int32_t v) { settings.setAtSpeedTimerActive(v == 2); });
}

// A status answer, key by key, into the caller's copy.
void readStatus(const TJSONObject& answer, TStatusInformation& status)
{
    // Most missing keys keep the value already in the caller's copy.
    if (const TJSONValue* name = answer.getValue("deviceName"))
        status.deviceName = fromWindows1252(name->asString());
    readIntegerIfPresent(answer, "state", [&](std::int32_t v) { status.state = v; });
    const TJSONValue* user = answer.getValue("userId");
    // Unlike the other keys, a missing user or program id becomes 0 instead of keeping the
    // previous value.
    status.userId = user ? readInteger(*user) : 0;
    const TJSONValue* program = answer.getValue("programId");
    status.programId = program ? readInteger(*program) : 0;
    readIntegerIfPresent(answer, "rotorTypeId", [&](std::int32_t v) { status.rotorTypeId = v; });
    readIntegerIfPresent(answer, "profileSetId", [&](std::int32_t v) { status.profileSetId = v; });
    if (const TJSONObject* actual = answer.getObject("actualValues"))
        readSettingsValues(*actual, status.actualValues);
    if (const TJSONObject* set = answer.getObject("setValues"))
        readSettingsValues(*set, status.setValues);
    // Handed over even when the answer has no "error" object, in which case it is a null pointer.
    readErrorInformation(answer.getObject("error"), status.error);
    readBooleanIfPresent(answer, "powerDown", [&](bool v) { status.powerDown = v; });
    readBooleanIfPresent(answer, "syncModeAvailable", [&](bool v) { status.syncModeAvailable = v; });
}

// Upper-case hex digits and any length other than pinHashLength fail.
bool isPinHash(const QByteArray& text)
{
    return text.size() == TRealtimeDataManager::pinHashLength &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Example: name "userIds" with ids {5, 7} gives {"userIds":[5,7]}; no ids give an empty array.
void buildIdsJson(QByteArray& text, const char* name, const std::vector<qint32>& ids)
{
    TJSONBuilder json;
    json.beginObject();
    json.beginNamedArray(name);
    for (qint32 id : ids)
        json.addIntegerItem(id);
    json.endArray();
    json.endObject();
    text = json.getText();
}

} // namespace

// Only references are kept, so both managers and the clock must outlive this object.
TRealtimeDataManager::TRealtimeDataManager(TUserManager& userManager, TInstrumentManager& instrumentManager,
                                           const TClock& time)
    : users(userManager), instruments(instrumentManager), clock(time)
{}

// --- Instruments and windows ---

void TRealtimeDataManager::addInstrument(qint64 instrumentId)
{
    // Records are held through unique_ptr, so pointers returned by find stay valid when more are
    // added; clearRealtimeData invalidates them.
    dataList.push_back(std::make_unique<TRealtimeData>(instrumentId));
}

void TRealtimeDataManager::clearRealtimeData()
{
    // Notification windows stay registered.
    dataList.clear();
}

int TRealtimeDataManager::findRealtimeData(qint64 instrumentId) const
{
    const auto found = std::find_if(dataList.begin(), dataList.end(),
                                    [&](const auto& data) { return data->instrumentId == instrumentId; });
    // This index is the one addRunToConfirm expects. With duplicate ids, the first match wins.
    return found == dataList.end() ? -1 : int(found - dataList.begin());
}

TRealtimeData* TRealtimeDataManager::find(qint64 instrumentId) const
{
    const int index = findRealtimeData(instrumentId);
    return index < 0 ? nullptr : dataList[std::size_t(index)].get();
}

void TRealtimeDataManager::registerNotificationWindow(QObject* window, qint64 instrumentId)
{
    // A window is bound to at most one instrument.
    for (TNotificationEntry& entry : notificationList) {
        if (entry.window == window) {
            entry.instrumentId = instrumentId;
            return;
        }
    }
    notificationList.push_back({window, instrumentId});
}

void TRealtimeDataManager::unregisterNotificationWindow(QObject* window)
{
    // Removes every entry for the window.
    std::erase_if(notificationList, [&](const TNotificationEntry& entry) { return entry.window == window; });
}

// Posts to every window bound to the instrument. The notice goes in wParam; lParam carries extra
// data, such as 1 or 0 for the lock state.
void TRealtimeDataManager::notify(qint64 instrumentId, RealtimeDataNotice notice, qint64 lParam) const
{
    for (const TNotificationEntry& entry : notificationList) {
        if (entry.instrumentId == instrumentId)
            postWindowMessage(entry.window, realtimeDataMessage, notice, lParam);
    }
}

// --- Queries ---

bool TRealtimeDataManager::getDeviceStatus(TStatusInformation& status, qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    // For an unknown instrument the caller's object is left as it was.
    if (data)
        status.assign(data->status);
    return data != nullptr;
}

bool TRealtimeDataManager::isDeviceLocked(qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    return data && data->locked;
}

bool TRealtimeDataManager::isDeviceOffline(qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    return data && data->offline;
}

bool TRealtimeDataManager::isSyncModeAvailable(qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    return data && data->status.syncModeAvailable;
}

// --- Answers of the state machine ---

void TRealtimeDataManager::markDeviceOffline(qint64 instrumentId)
{
    // Windows are notified on every call, even when the device was already offline.
    TRealtimeData* data = find(instrumentId);
    if (!data)
        return;
    data->offline = true;
    notify(instrumentId, rdnOffline);
}

bool TRealtimeDataManager::updateDeviceStatus(const QByteArray& text, qint64 instrumentId)
{
    TRealtimeData* data = find(instrumentId);
    if (!data)
        return false;
    const TJSONParser answer(text);
    if (answer.error)
        return false;
    // Reading into a copy means a half-read answer changes nothing. Keys the answer lacks keep
    // their earlier values.
    TStatusInformation status = data->status;
    try {
        readStatus(answer, status);
    } catch (const EJSONInvalidAccess&) {
        return false;
    } catch (const EValueOutOfRange&) {
        return false;
    }
    data->status = status;
    // Any readable status counts as the device being online again.
    data->offline = false;
    notify(instrumentId, rdnNewStatus);
    return true;
}

void TRealtimeDataManager::updateLockState(const QByteArray& text, qint64 instrumentId)
{
    TRealtimeData* data = find(instrumentId);
    if (!data)
        return;
    const TJSONParser answer(text);
    // An unparsable answer or one without "locked" is ignored.
    const TJSONValue* locked = answer.error ? nullptr : answer.getValue("locked");
    if (!locked)
        return;
    try {
        const bool now = locked->asBoolean();
        // A repeated answer with the same state posts nothing.
        if (now == data->locked)
            return;
        data->locked = now;
        notify(instrumentId, rdnLockState, now ? 1 : 0);
    } catch (const EJSONInvalidAccess&) {
    }
}

// The member pointer selects which reply slot to fill. Clearing first means a rejected reply
// leaves the slot empty instead of stale. For example, "{}" is rejected and the slot stays empty.
bool TRealtimeDataManager::storeReply(QByteArray TRealtimeData::*reply, const QByteArray& text,
                                      qint64 instrumentId)
{
    TRealtimeData* data = find(instrumentId);
    if (!data)
        return false;
    (data->*reply).clear();
    const TJSONParser answer(text);
    if (answer.error || answer.getObjectCount() == 0)
        return false;
    data->*reply = text;
    return true;
}

bool TRealtimeDataManager::storeRunsReply(const QByteArray& text, qint64 instrumentId)
{
    return storeReply(&TRealtimeData::runsReply, text, instrumentId);
}

bool TRealtimeDataManager::storeChangedPinsReply(const QByteArray& text, qint64 instrumentId)
{
    return storeReply(&TRealtimeData::changedPinsReply, text, instrumentId);
}

// Does not look up the instrument record, so it works for an instrument without real-time data
// too.
void TRealtimeDataManager::applyLockedUsers(const QByteArray& text, qint64 instrumentId)
{
    const TJSONParser answer(text);
    const TJSONValue* ids = answer.error ? nullptr : answer.getValue("userIds");
    if (!ids || ids->getCount() == 0)
        return;
    // Read every id first, so that a broken list locks nobody.
    std::vector<qint64> userIds;
    try {
        for (int i = 0; i < ids->getCount(); ++i)
            userIds.push_back(ids->getItem(i)->asInteger());
    } catch (const EJSONInvalidAccess&) {
        return;
    }
    // Computed once and passed to every user, so all ids are handled under the same pending state.
    const bool noUnlockPending = !instruments.isUserUnlockUpdatePending(instrumentId);
    bool refused = false;
    // The call stands to the left of `|| refused`, so it is still made for every user after a
    // refusal.
    for (qint64 userId : userIds)
        refused = !users.setDeviceLockedUser(noUnlockPending, userId) || refused;
    // Asked for once however many were refused: every request writes the instrument.
    if (refused)
        instruments.requestUserUpdate(instrumentId);
    // Requested whenever a user update is pending, whether it was asked for just now or earlier.
    if (instruments.isUserUpdatePending(instrumentId))
        instruments.requestUserLockoutUpdate(instrumentId);
}

void TRealtimeDataManager::applyChangedPins(qint64 instrumentId)
{
    TRealtimeData* data = find(instrumentId);
    // While a user edit is open, the reply stays stored and a later call applies it.
    if (users.isEditing() || !data)
        return;
    const TJSONParser reply(data->changedPinsReply);
    if (reply.error)
        return;
    // Refilled by applyPinChange with every element that has a readable id, whatever the outcome
    // of the change.
    data->userIdsToConfirm.clear();
    bool refused = false;
    // Evaluation order as in applyLockedUsers: every element is applied.
    for (int i = 0; i < reply.getObjectCount(); ++i)
        refused = !applyPinChange(*reply.getObjectAt(i), *data) || refused;
    // Asked for once however many were refused: every request writes the instrument.
    if (refused)
        instruments.requestUserUpdate(instrumentId);
    // Without a request target the ids are only collected, ready for buildConfirmPinsJson.
    if (!data->userIdsToConfirm.empty() && requestTarget)
        requestTarget->raiseRequestOnDevice(nrbConfirmPins, instrumentId);
}

// One element of the changed-PINs reply.  A change is taken over only for a well-formed
// hash whose time has come; whatever the outcome the device is told it was seen.  False
// when the device is to receive the users as they are here: the change was not taken over
// and the users do not explain why (a failed write does).
bool TRealtimeDataManager::applyPinChange(const TJSONObject& change, TRealtimeData& data)
{
    const TJSONValue* user = change.getValue("userId");
    const TJSONValue* hash = change.getValue("pinHash");
    const TJSONValue* time = change.getValue("timestamp");
    // An incomplete element is skipped without asking for a user update.
    if (!user || !hash || !time)
        return true;
    qint32 userId = 0;
    try {
        userId = readInteger(*user);
    } catch (const EJSONInvalidAccess&) {
        // Without a readable id there is nothing the device could be told.
        return true;
    }
    // Pushed before the checks, so the device is told even about a change that is refused below.
    data.userIdsToConfirm.push_back(userId);
    try {
        const TDateTime changeTime = time->asDateTime();
        const QByteArray pinHash = hash->asString();
        // A change stamped later than clock.now(), or a hash that is not 40 lower-case hex digits,
        // is refused.
        if (!isPinHash(pinHash) || changeTime > clock.now())
            return false;
        // A failed write counts as refused only when neither umeNoSuchId nor umeOlderVersionId is
        // raised; those errors explain the failure on their own.
        return users.applyDevicePinChange(QString::fromLatin1(pinHash), changeTime, userId) ||
               !(ProgramErrorHandler->hasError(umeNoSuchId) || ProgramErrorHandler->hasError(umeOlderVersionId));
    } catch (const EJSONInvalidAccess&) {
        return false;
    }
}

// --- Confirmation bodies ---

void TRealtimeDataManager::buildConfirmPinsJson(QByteArray& text, qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    // An unknown instrument gets an empty id list.
    buildIdsJson(text, "userIds", data ? data->userIdsToConfirm : std::vector<qint32>());
}

// Must follow a confirmed request; otherwise the next body repeats the same ids.
void TRealtimeDataManager::clearConfirmedPins(qint64 instrumentId)
{
    if (TRealtimeData* data = find(instrumentId))
        data->userIdsToConfirm.clear();
}

void TRealtimeDataManager::buildConfirmRunsJson(QByteArray& text, qint64 instrumentId) const
{
    const TRealtimeData* data = find(instrumentId);
    buildIdsJson(text, "runLogIds", data ? data->runIdsToConfirm : std::vector<qint32>());
}

void TRealtimeDataManager::clearConfirmedRuns(qint64 instrumentId)
{
    if (TRealtimeData* data = find(instrumentId))
        data->runIdsToConfirm.clear();
}

void TRealtimeDataManager::addRunToConfirm(int index, qint32 runId)
{
    // Takes a list index, as returned by findRealtimeData, not an instrument id. An index of -1 or
    // one past the end is ignored.
    if (index >= 0 && index < int(dataList.size()))
        dataList[std::size_t(index)]->runIdsToConfirm.push_back(runId);
}
