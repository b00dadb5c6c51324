#pragma once

#include "data/RecordArrays.h"
#include "data/VersionedRecordClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <memory>

// A centrifuge the program talks to, over the fieldbus or the network.
class TInstrumentInformation : public TVersionedRecord
{
public:
    qint64 ID = 0;
    qint64 DEVICETYPE_ID = 0;
    qint64 EMULATIONTYPE_ID = 0;
    // Fieldbus instruments: the index into "Datenanzeige", "Protokollierung", "Überwachung".
    qint32 OPERATION_MODE = 0;
    // The instrument's name.
    QString DESCRIPTION;
    QString SERIAL_NUMBER;
    // Bus address 1 to 30.
    qint32 FIELDBUS_ADDRESS = 0;
    // Host of a network instrument.
    QString IP_ADDRESS;
    QString FINGERPRINT;

    bool usesFieldbus() const { return USE_FIELDBUS != 0; }
    void setUseFieldbus(bool value) { USE_FIELDBUS = value ? 1 : 0; }

    // Data still to be sent to a network instrument, in the order of the device request
    // bits 0x1 to 0x800.
    bool isUserUpdate() const { return USER_UPDATE != 0; }
    void setUserUpdate(bool value) { USER_UPDATE = value ? 1 : 0; }
    bool isProgramUpdate() const { return PROGRAM_UPDATE != 0; }
    void setProgramUpdate(bool value) { PROGRAM_UPDATE = value ? 1 : 0; }
    bool isBagResultUpdate() const { return BAG_RESULT_UPDATE != 0; }
    void setBagResultUpdate(bool value) { BAG_RESULT_UPDATE = value ? 1 : 0; }
    bool isRunResultUpdate() const { return RUN_RESULT_UPDATE != 0; }
    void setRunResultUpdate(bool value) { RUN_RESULT_UPDATE = value ? 1 : 0; }
    bool isBagScheduleUpdate() const { return BAG_SCHEDULE_UPDATE != 0; }
    void setBagScheduleUpdate(bool value) { BAG_SCHEDULE_UPDATE = value ? 1 : 0; }
    bool isBcrOptionsUpdate() const { return BCR_OPTIONS_UPDATE != 0; }
    void setBcrOptionsUpdate(bool value) { BCR_OPTIONS_UPDATE = value ? 1 : 0; }
    bool isGmpConfigUpdate() const { return GMP_CONFIG_UPDATE != 0; }
    void setGmpConfigUpdate(bool value) { GMP_CONFIG_UPDATE = value ? 1 : 0; }
    bool isLockEventUpdate() const { return LOCK_EVENT_UPDATE != 0; }
    void setLockEventUpdate(bool value) { LOCK_EVENT_UPDATE = value ? 1 : 0; }
    bool isPinSetupUpdate() const { return PIN_SETUP_UPDATE != 0; }
    void setPinSetupUpdate(bool value) { PIN_SETUP_UPDATE = value ? 1 : 0; }
    bool isUserLockoutUpdate() const { return USER_LOCKOUT_UPDATE != 0; }
    void setUserLockoutUpdate(bool value) { USER_LOCKOUT_UPDATE = value ? 1 : 0; }
    bool isUserUnlockUpdate() const { return USER_UNLOCK_UPDATE != 0; }
    void setUserUnlockUpdate(bool value) { USER_UNLOCK_UPDATE = value ? 1 : 0; }
    bool isDeviceClockUpdate() const { return DEVICE_CLOCK_UPDATE != 0; }
    void setDeviceClockUpdate(bool value) { DEVICE_CLOCK_UPDATE = value ? 1 : 0; }

    void clear() { *this = TInstrumentInformation(); }
    void assign(const TInstrumentInformation& other) { *this = other; }
    std::unique_ptr<TInstrumentInformation> clone() const
    {
        return std::make_unique<TInstrumentInformation>(*this);
    }

    // One pending update flag: its column and its accessors.
    struct TUpdateFlag
    {
        const char* column;
        bool (TInstrumentInformation::*get)() const;
        void (TInstrumentInformation::*set)(bool);
    };
    // The twelve flags in the order of the device request bits, 0x1 first, which is also the
    // order of their columns.
    static const std::array<TUpdateFlag, 12> updateFlags;

    // The instrument's own fields and the update flags; not ID, the audit block or FINGERPRINT.
    bool isEqual(const TInstrumentInformation& other) const;
    // Clears the list first; the update flags never appear.  True when it stays empty.
    bool getChanges(const TInstrumentInformation& other, QStringList& list) const;
    // Without the fields of the `absent` columns, as a file that lacked them was signed.
    void writeFingerprintData(QByteArray& stream, const TColumnNames& absent = {}) const;

private:
    std::array<bool, 12> getUpdateFlags() const;

    quint8 USE_FIELDBUS = 0;
    quint8 USER_UPDATE = 0;
    quint8 PROGRAM_UPDATE = 0;
    quint8 BAG_RESULT_UPDATE = 0;
    quint8 RUN_RESULT_UPDATE = 0;
    quint8 BAG_SCHEDULE_UPDATE = 0;
    quint8 BCR_OPTIONS_UPDATE = 0;
    quint8 GMP_CONFIG_UPDATE = 0;
    quint8 LOCK_EVENT_UPDATE = 0;
    quint8 PIN_SETUP_UPDATE = 0;
    quint8 USER_LOCKOUT_UPDATE = 0;
    quint8 USER_UNLOCK_UPDATE = 0;
    quint8 DEVICE_CLOCK_UPDATE = 0;
};

using TInstrumentsDataArray = TOwnedRecords<TInstrumentInformation>;
