/*
 * Turns a device request bit into the JSON body that the matching manager builds, and after a body
 * has gone out clears that bit's pending update for the instrument through a table of
 * member-function pointers. Unlock requests get one extra step: the users' sent unlocks are
 * cleared once every instrument has taken them.
 */
#include "comm/ProgramDeviceDataClass.h"

#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DeviceRequestTargetClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/Windows1252.h"

#include <array>

namespace {

// Pairs a request bit with the instrument manager member that clears that bit's pending update for
// one instrument id.
struct TSentFlag
{
    DeviceRequestBit bit;
    void (TInstrumentManager::*clear)(qint64);
};

// Each bit appears once, so dataSent runs at most one clear per call; a bit not listed here clears
// nothing after sending.
const std::array<TSentFlag, 12> sentFlags = {{
    {drbUsers, &TInstrumentManager::clearUserUpdate},
    {drbPrograms, &TInstrumentManager::clearProgramUpdate},
    {drbBagResults, &TInstrumentManager::clearBagResultUpdate},
    {drbRunResults, &TInstrumentManager::clearRunResultUpdate},
    {drbBagSchedule, &TInstrumentManager::clearBagScheduleUpdate},
    {drbBcrOptions, &TInstrumentManager::clearBcrOptionsUpdate},
    {drbGmpConfig, &TInstrumentManager::clearGmpConfigUpdate},
    {drbLockEvents, &TInstrumentManager::clearLockEventUpdate},
    {drbPinSetup, &TInstrumentManager::clearPinSetupUpdate},
    {drbUserLockout, &TInstrumentManager::clearUserLockoutUpdate},
    {drbUserUnlock, &TInstrumentManager::clearUserUnlockUpdate},
    {drbDeviceClock, &TInstrumentManager::clearDeviceClockUpdate},
}};

} // namespace

QByteArray TProgramDeviceData::installationId() const
{
    // The id goes out as Windows-1252 bytes.
    return toWindows1252(parts.configuration.getInstallationId());
}

// Some managers append into text while others return their JSON directly; an unknown bit falls
// through to an empty body.
QByteArray TProgramDeviceData::buildDataBody(quint32 bit, qint64 instrumentId) const
{
    QByteArray text;
    switch (bit) {
    case drbUsers:
        parts.users.buildUsersJson(text);
        break;
    case drbPrograms:
        parts.products.buildProgramsJson(instrumentId, text);
        break;
    case drbBagResults:
        parts.resultCodes.buildBagResultCodesJson(text);
        break;
    case drbRunResults:
        parts.resultCodes.buildRunResultCodesJson(text);
        break;
    case drbBagSchedule:
        parts.bagSchedules.buildWhitelistJson(text);
        break;
    case drbBcrOptions:
        return parts.configuration.buildBarcodeCheckJson();
    case drbGmpConfig:
        return parts.configuration.buildFlowControlJson();
    case drbLockEvents:
        return parts.configuration.buildErrorCodesJson();
    case drbPinSetup:
        return parts.configuration.buildPinPolicyJson();
    case drbUserLockout:
        parts.users.buildLockUsersJson(text);
        break;
    case drbUserUnlock:
        parts.users.buildUnlockUsersJson(text);
        break;
    case drbDeviceClock:
        return parts.configuration.buildDateTimeJson();
    default:
        break;
    }
    return text;
}

void TProgramDeviceData::dataSent(quint32 bit, qint64 instrumentId)
{
    for (const TSentFlag& flag : sentFlags) {
        if (flag.bit == bit)
            (parts.instruments.*flag.clear)(instrumentId);
    }
    // This runs after the clear above, so the current instrument no longer counts as waiting; the
    // users' unlocks are dropped only when no instrument still has one pending.
    if (bit == drbUserUnlock && !parts.instruments.anyUserUnlockUpdatePending())
        parts.users.clearSentUnlocks();
}
