#pragma once

#include "data/DeviceRequestTargetClass.h"
#include "data/EditingPhaseClass.h"
#include "data/InstrumentInformationClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TDatabaseHandler;
class TSetupManager;

// Manager error codes of the instruments.
enum InstrumentManagerErrorCode : int
{
    imeUnknownFileVersion = 30001,
    imeBusAddressUsed = 30002,
    imeIpAddressUsed = 30003,
    imeSerialNumberUsed = 30004,
    imeDescriptionUsed = 30005,
    // The instrument file cannot be opened, is empty, ends inside a record or holds a text
    // wider than its field.
    imeFileUnreadable = 30006,
    imeListEmpty = 30101,
    imeNoSuchId = 30201,
    imeNoSuchIpAddress = 30202,
    imeNoSuchSerialNumber = 30203,
    imeNoSuchBusAddress = 30204,
    imeNoSuchDescription = 30205,
    imeImportWithoutEditing = 30501,
};

// The centrifuges the program knows.  It keeps the active instruments as last read
// (the stored list) for the lookups of the whole program, runs the editing phase of the
// instrument window on a working copy, keeps the twelve pending device-update flags of the
// network instruments in their rows and raises the matching request bits on the network
// road, and reads old instrument files (".net") into the working copy.
//
// Lookups that find nothing return an empty value and add their code to the error
// collector without clearing it first.  Main thread only.
class TInstrumentManager
{
public:
    TInstrumentManager(TDatabaseHandler& handler, TSetupManager& setups);
    TInstrumentManager(const TInstrumentManager&) = delete;
    TInstrumentManager& operator=(const TInstrumentManager&) = delete;

    // The network road that the update requests raise their bits on; without one a request
    // only marks the instruments.
    void setDeviceRequestTarget(TDeviceRequestTarget* target) { requestTarget = target; }

    // Clears the collector; drops the stored list and the working copy and reads the active
    // instruments.
    bool loadInstruments();

    bool hasFieldbusInstruments() const;
    bool hasNetworkInstruments() const;
    // Empty the caller's list, then append clones in stored order; the caller owns them.
    void getFieldbusInstruments(TInstrumentsDataArray& list) const;
    void getNetworkInstruments(TInstrumentsDataArray& list) const;

    // The first stored instrument with that value; 0 when none.  Texts compare exactly.
    qint64 getInstrumentIdByDescription(const QString& description) const;
    // Fieldbus or not: the address alone decides.
    qint64 getInstrumentIdByBusAddress(qint32 busAddress) const;
    qint64 getInstrumentIdByIpAddress(const QString& ipAddress) const;
    qint64 getInstrumentIdBySerialNumber(const QString& serialNumber) const;
    // That field of the stored instrument with the ID; empty when none.
    QString getInstrumentDescription(qint64 id) const;
    QString getInstrumentIpAddress(qint64 id) const;
    QString getInstrumentSerialNumber(qint64 id) const;

    // The index in the list, or -1 with 30101 for an empty list or the code of the key.
    static int findInstrumentIndexById(const TInstrumentsDataArray& list, qint64 id);
    static int findInstrumentIndexByDescription(const TInstrumentsDataArray& list,
                                                const QString& description);
    static int findInstrumentIndexByBusAddress(const TInstrumentsDataArray& list, qint32 busAddress);
    static int findInstrumentIndexByIpAddress(const TInstrumentsDataArray& list, const QString& ipAddress);
    static int findInstrumentIndexBySerialNumber(const TInstrumentsDataArray& list,
                                                 const QString& serialNumber);

    // Fills the instrument whose ID it holds: from the stored list, or for an older version
    // or a deleted instrument from the database.
    bool getInstrument(TInstrumentInformation& instrument) const;
    // Every version, newest first.
    bool getInstrumentHistory(const TInstrumentInformation& instrument, TInstrumentsDataArray& list) const;

    // --- Editing phase of the instrument window (working copy) ---
    void startEditing();
    // From the start to the commit or cancel, whatever the working copy holds.
    bool isEditing() const;
    // Cleared, then one line per active working entry: serial number, description, device
    // type name, bus address (empty for 0), IP address and ID, each in double quotes and
    // followed by a comma, then '+' when one of the first eight update flags is set, else '-'.
    void getEditListLines(QStringList& lines) const;
    bool readEditInstrument(TInstrumentInformation& instrument) const;
    // The lowest bus address that no active fieldbus entry uses; 0 when all thirty are used.
    qint32 getFreeBusAddress() const;
    // Clears the collector; collects 30004, 30005, 30002 or 30003 for every clash with
    // another active entry (a new entry, ID 0, is compared with all of them).
    bool checkInstrumentUnique(const TInstrumentInformation& instrument) const;
    // The instrument takes its temporary ID and is active.
    bool addEditInstrument(TInstrumentInformation& instrument);
    // addEditInstrument() without the check.
    void appendEditInstrument(TInstrumentInformation& instrument);
    bool updateEditInstrument(const TInstrumentInformation& instrument);
    // The entry stays in the working copy, inactive.
    bool deleteEditInstrument(const TInstrumentInformation& instrument);
    // Inserts, deletes and writes new versions, then reads the stored list again, all or
    // nothing (TEditingPhase::commit).  True when committed.  The update flags are not the window's:
    // a changed entry carries the flags of its row as they are now, and a change of flags
    // alone writes nothing.
    [[nodiscard]] bool commitEditing();
    void cancelEditing();

    // An old instrument file (".net") of version 1 to 5 into the working copy of an open
    // editing phase, also an empty one.  The record number is the bus address.  Records read before
    // a broken one stay.
    bool importInstrumentFile(const QString& fileName);

    // --- Pending device updates ---
    // Each takes an instrument ID; 0 stands for every network instrument.  A request marks
    // the network instruments and raises the bit on their devices; a clear, called once the
    // data went out, unmarks one instrument.  Fieldbus instruments are never marked.  The
    // flags are written in place, without a new version; a failed write is not reported
    // and leaves the error collector as the caller had it.
    void requestUserUpdate(qint64 id);
    void requestProgramUpdate(qint64 id);
    void requestBagResultUpdate(qint64 id);
    void requestRunResultUpdate(qint64 id);
    void requestBagScheduleUpdate(qint64 id);
    void requestBcrOptionsUpdate(qint64 id);
    void requestGmpConfigUpdate(qint64 id);
    void requestLockEventUpdate(qint64 id);
    void requestPinSetupUpdate(qint64 id);
    void requestUserLockoutUpdate(qint64 id);
    void requestUserUnlockUpdate(qint64 id);
    void requestDeviceClockUpdate(qint64 id);

    // An unknown ID adds 30101 or 30201 and changes nothing.
    void clearUserUpdate(qint64 id);
    void clearProgramUpdate(qint64 id);
    void clearBagResultUpdate(qint64 id);
    void clearRunResultUpdate(qint64 id);
    void clearBagScheduleUpdate(qint64 id);
    void clearBcrOptionsUpdate(qint64 id);
    void clearGmpConfigUpdate(qint64 id);
    void clearLockEventUpdate(qint64 id);
    void clearPinSetupUpdate(qint64 id);
    void clearUserLockoutUpdate(qint64 id);
    void clearUserUnlockUpdate(qint64 id);
    void clearDeviceClockUpdate(qint64 id);

    // False for an unknown instrument.
    bool isUserUpdatePending(qint64 id) const;
    bool isUserUnlockUpdatePending(qint64 id) const;
    bool anyUserUnlockUpdatePending() const;

private:
    // One flag each: the flag is the one of the request bit.
    void requestUpdate(DeviceRequestBit bit, qint64 id);
    void clearUpdate(DeviceRequestBit bit, qint64 id);
    bool isUpdatePending(DeviceRequestBit bit, qint64 id) const;
    void writeUpdateFlags(TInstrumentInformation& instrument);
    // The stored instrument that a lookup found, or none.
    const TInstrumentInformation* storedInstrument(int index) const;
    const TInstrumentsDataArray& stored() const { return phase.getStored(); }
    TEditingWriters<TInstrumentInformation> writers();
    // The entries of one old file; false when the file is broken.
    bool importFieldbusRecords(const QString& fileName);

    TDatabaseHandler& handler;
    TSetupManager& setups;
    TDeviceRequestTarget* requestTarget = nullptr;
    // The stored list and the working copy.  The stored entries are the phase's own objects:
    // their update flags change in place, the list itself only through the phase.
    TEditingPhase<TInstrumentInformation> phase;
};

// Created with the program's single objects, released by the main window's close handler.
extern TInstrumentManager* InstrumentManager;
