/*
 * Compares instrument records, lists their changed fields and writes their fingerprint data. The
 * updateFlags table pairs each update column name with its getter and setter, so getUpdateFlags,
 * isEqual and the fingerprint stream all walk the same twelve flags in one order. The stream goes
 * through a TFingerprintWriter that is given the columns an older schema lacks; only the flag
 * fields are written through field() and can be left out that way.
 */
#include "data/InstrumentInformationClass.h"

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

#include <algorithm>

namespace {
using T = TInstrumentInformation;
}

// The order of these entries fixes the order of the flags in getUpdateFlags and in the fingerprint
// stream, so reordering them changes the stream and with it every row's fingerprint.
const std::array<T::TUpdateFlag, 12> T::updateFlags{{
    {"USER_UPDATE", &T::isUserUpdate, &T::setUserUpdate},
    {"PROGRAM_UPDATE", &T::isProgramUpdate, &T::setProgramUpdate},
    {"BAG_RESULT_UPDATE", &T::isBagResultUpdate, &T::setBagResultUpdate},
    {"RUN_RESULT_UPDATE", &T::isRunResultUpdate, &T::setRunResultUpdate},
    {"BAG_SCHEDULE_UPDATE", &T::isBagScheduleUpdate, &T::setBagScheduleUpdate},
    {"BCR_OPTIONS_UPDATE", &T::isBcrOptionsUpdate, &T::setBcrOptionsUpdate},
    {"GMP_CONFIG_UPDATE", &T::isGmpConfigUpdate, &T::setGmpConfigUpdate},
    {"LOCK_EVENT_UPDATE", &T::isLockEventUpdate, &T::setLockEventUpdate},
    {"PIN_SETUP_UPDATE", &T::isPinSetupUpdate, &T::setPinSetupUpdate},
    {"USER_LOCKOUT_UPDATE", &T::isUserLockoutUpdate, &T::setUserLockoutUpdate},
    {"USER_UNLOCK_UPDATE", &T::isUserUnlockUpdate, &T::setUserUnlockUpdate},
    {"DEVICE_CLOCK_UPDATE", &T::isDeviceClockUpdate, &T::setDeviceClockUpdate},
}};

std::array<bool, 12> TInstrumentInformation::getUpdateFlags() const
{
    std::array<bool, 12> values{};
    // Calls each getter through its member pointer, so values[i] is the flag of updateFlags[i].
    std::ranges::transform(updateFlags, values.begin(),
                           [this](const TUpdateFlag& flag) { return (this->*flag.get)(); });
    return values;
}

bool TInstrumentInformation::isEqual(const TInstrumentInformation& other) const
{
    return DEVICETYPE_ID == other.DEVICETYPE_ID && EMULATIONTYPE_ID == other.EMULATIONTYPE_ID &&
           OPERATION_MODE == other.OPERATION_MODE && DESCRIPTION == other.DESCRIPTION &&
           SERIAL_NUMBER == other.SERIAL_NUMBER && usesFieldbus() == other.usesFieldbus() &&
           FIELDBUS_ADDRESS == other.FIELDBUS_ADDRESS && IP_ADDRESS == other.IP_ADDRESS &&
           getUpdateFlags() == other.getUpdateFlags();
}

bool TInstrumentInformation::getChanges(const TInstrumentInformation& other, QStringList& list) const
{
    // Cleared first, so the list holds only the changes found by this call.
    list.clear();
    TChangeListWriter(list)
        .change("deviceTypeId", DEVICETYPE_ID, other.DEVICETYPE_ID)
        .change("emulationTypeId", EMULATIONTYPE_ID, other.EMULATIONTYPE_ID)
        .change("operationMode", OPERATION_MODE, other.OPERATION_MODE)
        .change("description", DESCRIPTION, other.DESCRIPTION)
        .change("serialNumber", SERIAL_NUMBER, other.SERIAL_NUMBER)
        .change("useFieldbus", usesFieldbus(), other.usesFieldbus())
        .change("fieldbusAddress", FIELDBUS_ADDRESS, other.FIELDBUS_ADDRESS)
        .change("ipAddress", IP_ADDRESS, other.IP_ADDRESS);
    // True when none of the listed fields differ. The update flags are not compared here, though
    // isEqual compares them.
    return list.isEmpty();
}

void TInstrumentInformation::writeFingerprintData(QByteArray& stream, const TColumnNames& absent) const
{
    TFingerprintWriter writer(stream, absent);
    writer.write(DEVICETYPE_ID).write(EMULATIONTYPE_ID).write(OPERATION_MODE);
    writer.write(usesFieldbus()).write(FIELDBUS_ADDRESS);
    for (const TUpdateFlag& flag : updateFlags)
        writer.field(flag.column, (this->*flag.get)());
    writeAuditNumbers(writer);
    // The texts come after the audit numbers. This order, not the order of the members, is the
    // layout of the stream.
    writer.write(DESCRIPTION).write(SERIAL_NUMBER).write(IP_ADDRESS);
    writeAuditTimes(writer);
}
