/*
 * Keeps the instrument records through a TEditingPhase. Its stored list serves the lookups, and
 * its working copy serves the instrument window from startEditing() until commitEditing() or
 * cancelEditing(). The phase is built with local rules that find entries by ID, collect clashes,
 * and give each edited entry its row's current update flags before comparing. Old instrument files
 * are read record by record through a per-version layout table into the working copy, so an
 * editing phase must be open first. The update-flag functions change the phase's stored objects in
 * place, write each changed row through the database handler, and then raise the request bit on
 * the network road when a target is set.
 */
#include "data/InstrumentManagerClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/LegacyRecordReaderClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"

#include <algorithm>
#include <bit>
#include <optional>

TInstrumentManager* InstrumentManager = nullptr;

namespace {

// Passed with every code as the source name, so collected codes can be told apart from other
// managers' codes.
const QString className = QStringLiteral("TInstrumentManager");

void addError(int code)
{
    // Appends to the collector without clearing it, so several codes from one check or lookup all
    // stay.
    ProgramErrorHandler->addError(className, code);
}

void appendClones(const TInstrumentsDataArray& stored, TInstrumentsDataArray& list, bool fieldbus)
{
    // Clearing first keeps a reused list from mixing earlier clones with this call's; `fieldbus`
    // picks the interface, and stored order is kept.
    list.clear();
    for (const auto& instrument : stored) {
        if (instrument->usesFieldbus() == fieldbus)
            appendClone(list, *instrument);
    }
}

// The table is in the order of the bits, 0x1 first.
const TInstrumentInformation::TUpdateFlag& updateFlag(DeviceRequestBit bit)
{
    // The number of trailing zero bits is the table index: 0x1 gives 0 (users), and 0x8 gives 3
    // (run results); bit must hold exactly one set bit from 0x1 to 0x800.
    return TInstrumentInformation::updateFlags[std::size_t(std::countr_zero(quint32(bit)))];
}

// The flags of users through lock events: what the editor's list marks as waiting.
bool anyListedUpdatePending(const TInstrumentInformation& instrument)
{
    const auto& flags = TInstrumentInformation::updateFlags;
    // Only the first eight of the twelve table entries count here, so pin setup, user lockout,
    // user unlock and device clock never turn a list line to '+'.
    return std::any_of(flags.begin(), flags.begin() + 8,
                       [&](const auto& flag) { return (instrument.*flag.get)(); });
}

void copyUpdateFlags(const TInstrumentInformation& from, TInstrumentInformation& to)
{
    // Goes through the table's accessor pointers, so all twelve flags are copied but USE_FIELDBUS
    // is not.
    for (const auto& flag : TInstrumentInformation::updateFlags)
        (to.*flag.set)((from.*flag.get)());
}

void collectClashes(const TInstrumentInformation& candidate, const TInstrumentInformation& entry)
{
    // An empty serial number or description never clashes; one pair can add several codes, e.g.
    // the same description and the same bus address add 30005 and 30002.
    if (!candidate.SERIAL_NUMBER.isEmpty() && candidate.SERIAL_NUMBER == entry.SERIAL_NUMBER)
        addError(imeSerialNumberUsed);
    if (!candidate.DESCRIPTION.isEmpty() && candidate.DESCRIPTION == entry.DESCRIPTION)
        addError(imeDescriptionUsed);
    // Whatever the entry's interface: a network entry holds address 0, which no fieldbus
    // instrument uses.
    if (candidate.usesFieldbus()) {
        // Example: a fieldbus candidate at address 5 against an entry at 5 adds 30002, whether or
        // not the entry uses the fieldbus.
        if (candidate.FIELDBUS_ADDRESS == entry.FIELDBUS_ADDRESS)
            addError(imeBusAddressUsed);
    } else if (candidate.IP_ADDRESS == entry.IP_ADDRESS) {
        addError(imeIpAddressUsed);
    }
}

TEditingRules<TInstrumentInformation> editingRules()
{
    TEditingRules<TInstrumentInformation> rules;
    // The phase locates working and stored entries by ID through this static lookup, which adds
    // its codes on a miss.
    rules.findIndexById = &TInstrumentManager::findInstrumentIndexById;
    rules.collectClashes = &collectClashes;
    // The flags belong to the network road, which changes them in the stored rows while
    // the window edits its clones: the row's flags as they are now win, so that a commit
    // neither drops a request raised meanwhile nor brings back one already served.
    rules.isUnchanged = [](TInstrumentInformation& edited, const TInstrumentInformation& original) {
        // isEqual() compares the update flags too, so without this copy a flag changed in the
        // stored row since the start would make an untouched entry look edited.
        copyUpdateFlags(original, edited);
        return edited.isEqual(original);
    };
    return rules;
}

} // namespace

// handler and setups are held by reference and must outlive the manager; the phase gets its rules
// once, here.
TInstrumentManager::TInstrumentManager(TDatabaseHandler& handler, TSetupManager& setups)
    : handler(handler), setups(setups), phase(editingRules())
{}

TEditingWriters<TInstrumentInformation> TInstrumentManager::writers()
{
    // Built anew for each load and commit: the handler's add, modify, delete and active-read calls
    // for the instruments table.
    return databaseWriters(handler, DatabaseTable::Instruments, &TDatabaseHandler::addInstrument,
                           &TDatabaseHandler::modifyInstrument, &TDatabaseHandler::deleteInstrument,
                           &TDatabaseHandler::getActiveInstruments);
}

bool TInstrumentManager::loadInstruments()
{
    // Cleared first, so after the call the collector holds only the load's own codes.
    ProgramErrorHandler->clearErrors();
    return phase.load(writers());
}

bool TInstrumentManager::hasFieldbusInstruments() const
{
    return std::any_of(stored().begin(), stored().end(), [](const auto& i) { return i->usesFieldbus(); });
}

bool TInstrumentManager::hasNetworkInstruments() const
{
    return std::any_of(stored().begin(), stored().end(), [](const auto& i) { return !i->usesFieldbus(); });
}

void TInstrumentManager::getFieldbusInstruments(TInstrumentsDataArray& list) const
{
    appendClones(stored(), list, true);
}

void TInstrumentManager::getNetworkInstruments(TInstrumentsDataArray& list) const
{
    appendClones(stored(), list, false);
}

int TInstrumentManager::findInstrumentIndexById(const TInstrumentsDataArray& list, qint64 id)
{
    // Static, so the same lookups serve the stored list, the working copy and any list a caller
    // holds.
    return findRecordIndex(list, &TInstrumentInformation::ID, id, imeListEmpty, imeNoSuchId, className);
}

int TInstrumentManager::findInstrumentIndexByDescription(const TInstrumentsDataArray& list,
                                                         const QString& description)
{
    return findRecordIndex(list, &TInstrumentInformation::DESCRIPTION, description, imeListEmpty,
                           imeNoSuchDescription, className);
}

int TInstrumentManager::findInstrumentIndexByBusAddress(const TInstrumentsDataArray& list, qint32 busAddress)
{
    return findRecordIndex(list, &TInstrumentInformation::FIELDBUS_ADDRESS, busAddress, imeListEmpty,
                           imeNoSuchBusAddress, className);
}

int TInstrumentManager::findInstrumentIndexByIpAddress(const TInstrumentsDataArray& list,
                                                       const QString& ipAddress)
{
    return findRecordIndex(list, &TInstrumentInformation::IP_ADDRESS, ipAddress, imeListEmpty,
                           imeNoSuchIpAddress, className);
}

int TInstrumentManager::findInstrumentIndexBySerialNumber(const TInstrumentsDataArray& list,
                                                          const QString& serialNumber)
{
    return findRecordIndex(list, &TInstrumentInformation::SERIAL_NUMBER, serialNumber, imeListEmpty,
                           imeNoSuchSerialNumber, className);
}

const TInstrumentInformation* TInstrumentManager::storedInstrument(int index) const
{
    // The getters below treat a null result as not found and answer 0 or an empty string; the
    // lookup's miss code stays in the collector.
    return recordAt(stored(), index);
}

qint64 TInstrumentManager::getInstrumentIdByDescription(const QString& description) const
{
    const TInstrumentInformation* found =
        storedInstrument(findInstrumentIndexByDescription(stored(), description));
    // An ID of 0 therefore means not found, since the description lookup already added 30101 or
    // 30205.
    return found ? found->ID : 0;
}

qint64 TInstrumentManager::getInstrumentIdByBusAddress(qint32 busAddress) const
{
    const TInstrumentInformation* found =
        storedInstrument(findInstrumentIndexByBusAddress(stored(), busAddress));
    return found ? found->ID : 0;
}

qint64 TInstrumentManager::getInstrumentIdByIpAddress(const QString& ipAddress) const
{
    const TInstrumentInformation* found =
        storedInstrument(findInstrumentIndexByIpAddress(stored(), ipAddress));
    return found ? found->ID : 0;
}

qint64 TInstrumentManager::getInstrumentIdBySerialNumber(const QString& serialNumber) const
{
    const TInstrumentInformation* found =
        storedInstrument(findInstrumentIndexBySerialNumber(stored(), serialNumber));
    return found ? found->ID : 0;
}

QString TInstrumentManager::getInstrumentDescription(qint64 id) const
{
    const TInstrumentInformation* found = storedInstrument(findInstrumentIndexById(stored(), id));
    return found ? found->DESCRIPTION : QString();
}

QString TInstrumentManager::getInstrumentIpAddress(qint64 id) const
{
    const TInstrumentInformation* found = storedInstrument(findInstrumentIndexById(stored(), id));
    return found ? found->IP_ADDRESS : QString();
}

QString TInstrumentManager::getInstrumentSerialNumber(qint64 id) const
{
    const TInstrumentInformation* found = storedInstrument(findInstrumentIndexById(stored(), id));
    return found ? found->SERIAL_NUMBER : QString();
}

bool TInstrumentManager::getInstrument(TInstrumentInformation& instrument) const
{
    // Only active instruments are in the stored list; for any other ID the lookup's 30101 or 30201
    // stays collected even when the database read that follows succeeds.
    const TInstrumentInformation* found = storedInstrument(findInstrumentIndexById(stored(), instrument.ID));
    if (!found)
        return handler.getInstrument(instrument);
    // Copies the whole record, update flags and FINGERPRINT included.
    instrument.assign(*found);
    return true;
}

bool TInstrumentManager::getInstrumentHistory(const TInstrumentInformation& instrument,
                                              TInstrumentsDataArray& list) const
{
    return handler.getInstrumentHistory(instrument, list);
}

// --- Editing phase ---

void TInstrumentManager::startEditing()
{
    phase.start();
}

bool TInstrumentManager::isEditing() const
{
    return phase.isEditing();
}

void TInstrumentManager::getEditListLines(QStringList& lines) const
{
    lines.clear();
    // Example line: serial 00000005, description Left, type T, address 5, no IP, ID 12 and no
    // flags give "00000005","Left","T","5","","12",-
    const auto item = [](const QString& value) { return QLatin1Char('"') + value + QStringLiteral("\","); };
    for (const auto& entry : phase.getWorking()) {
        // Entries deleted in this phase stay in the working copy as inactive and are left out
        // here.
        if (!entry->isActive())
            continue;
        const QString address =
            entry->FIELDBUS_ADDRESS != 0 ? QString::number(entry->FIELDBUS_ADDRESS) : QString();
        lines << item(entry->SERIAL_NUMBER) + item(entry->DESCRIPTION) +
                     item(setups.getDeviceTypeName(entry->DEVICETYPE_ID)) + item(address) +
                     item(entry->IP_ADDRESS) + item(QString::number(entry->ID)) +
                     QLatin1Char(anyListedUpdatePending(*entry) ? '+' : '-');
    }
}

bool TInstrumentManager::readEditInstrument(TInstrumentInformation& instrument) const
{
    return phase.readEntry(instrument);
}

qint32 TInstrumentManager::getFreeBusAddress() const
{
    const TInstrumentsDataArray& working = phase.getWorking();
    // Tries each address from 1 to 30 against every entry; e.g. active fieldbus entries at 1, 2
    // and 4 give 3.
    for (qint32 address = 1; address <= 30; ++address) {
        const bool used = std::any_of(working.begin(), working.end(), [address](const auto& entry) {
            // Inactive entries free their address, and network entries are ignored whatever
            // address they hold.
            return entry->isActive() && entry->usesFieldbus() && entry->FIELDBUS_ADDRESS == address;
        });
        if (!used)
            return address;
    }
    return 0;
}

bool TInstrumentManager::checkInstrumentUnique(const TInstrumentInformation& instrument) const
{
    return phase.checkUnique(instrument);
}

bool TInstrumentManager::addEditInstrument(TInstrumentInformation& instrument)
{
    return phase.add(instrument);
}

void TInstrumentManager::appendEditInstrument(TInstrumentInformation& instrument)
{
    phase.append(instrument);
}

bool TInstrumentManager::updateEditInstrument(const TInstrumentInformation& instrument)
{
    return phase.update(instrument);
}

bool TInstrumentManager::deleteEditInstrument(const TInstrumentInformation& instrument)
{
    return phase.remove(instrument);
}

bool TInstrumentManager::commitEditing()
{
    // Cleared so the commit's codes are not mixed with earlier ones.
    ProgramErrorHandler->clearErrors();
    // An instrument commit requests no device update.
    return phase.commit(writers(), nullptr).committed;
}

void TInstrumentManager::cancelEditing()
{
    phase.cancel();
}

// --- Old instrument files ---

namespace {

// Where a version of the file keeps its fields; -1 for a field it lacks.  Versions 1 to 3
// mark unused records, versions 4 and 5 carry a setup code and a serial number instead.
struct TInstrumentFileLayout
{
    // Bytes per record; the reader steps through the file by this size.
    int recordSize;
    int inUseOffset;
    // 4 makes the in-use mark a 32-bit integer, any other size a single byte; 0 where the version
    // has no mark.
    int inUseSize;
    int setupCodeOffset;
    int modeOffset;
    int descriptionOffset;
    // The most characters the description field holds, passed to readShortString().
    int descriptionLength;
    int serialNumberOffset;
};

// The serial number field of versions 4 and 5 is this wide in both.
constexpr int serialNumberLength = 20;

// Indexed by version minus one. Example, version 4: 78-byte records, no in-use mark, setup code at
// 1, mode at 5, description at 6 up to 50 characters, and serial number at 57. A setupCodeOffset
// of -1 selects the old-file path.
constexpr TInstrumentFileLayout instrumentFileLayouts[] = {
    {25, 1, 1, -1, 23, 2, 20, -1}, {55, 1, 1, -1, 53, 2, 50, -1},    {58, 1, 4, -1, 56, 5, 50, -1},
    {78, -1, 0, 1, 5, 6, 50, 57},  {132, -1, 0, 5, 9, 10, 100, 111},
};

// The old files' mode byte as OPERATION_MODE; the files know nothing above 3, and such a
// byte is taken as plain data display.
qint32 operationModeOf(quint8 modeByte)
{
    constexpr qint32 modes[] = {0, 0, 1, 2};
    // Bytes 0 and 1 both map to 0, 2 to 1, and 3 to 2.
    return modeByte < std::size(modes) ? modes[modeByte] : 0;
}

bool isRecordInUse(TLegacyRecordReader& reader, const TInstrumentFileLayout& layout)
{
    // Version 3 marks use with a 32-bit integer at offset 5's neighbour 1, versions 1 and 2 with a
    // byte there; any nonzero value means in use.
    return (layout.inUseSize == 4 ? reader.readInt32(layout.inUseOffset)
                                  : reader.readUInt8(layout.inUseOffset)) != 0;
}

// The fields that every version carries; the record number is the bus address.
TInstrumentInformation fieldbusInstrument(TLegacyRecordReader& reader, const TInstrumentFileLayout& layout)
{
    TInstrumentInformation instrument;
    instrument.DESCRIPTION = reader.readShortString(layout.descriptionOffset, layout.descriptionLength);
    instrument.OPERATION_MODE = operationModeOf(reader.readUInt8(layout.modeOffset));
    instrument.setUseFieldbus(true);
    // The bus address comes from the record's position in the file, not from a field in it.
    instrument.FIELDBUS_ADDRESS = reader.recordNumber();
    return instrument;
}

// Versions 1 to 3 know one model only and no serial number; none for a record not in use.
std::optional<TInstrumentInformation>
oldFileInstrument(TLegacyRecordReader& reader, const TInstrumentFileLayout& layout, qint64 deviceTypeId)
{
    if (!isRecordInUse(reader, layout))
        return std::nullopt;
    TInstrumentInformation instrument = fieldbusInstrument(reader, layout);
    instrument.DEVICETYPE_ID = deviceTypeId;
    // Zero-padded to eight digits, e.g. record 5 gives "00000005", so records of one file get
    // distinct serial numbers.
    instrument.SERIAL_NUMBER = QString::asprintf("%8.8d", reader.recordNumber());
    return instrument;
}

// Versions 4 and 5 name the model by a setup code; none for a record without a device.
std::optional<TInstrumentInformation> newFileInstrument(TLegacyRecordReader& reader,
                                                        const TInstrumentFileLayout& layout,
                                                        const TSetupManager& setups)
{
    const qint32 setupCode = reader.readInt32(layout.setupCodeOffset);
    // A record whose setup code is unused holds no device and is skipped.
    if (!TSetupManager::isLegacySetupCodeUsed(setupCode))
        return std::nullopt;
    TInstrumentInformation instrument = fieldbusInstrument(reader, layout);
    instrument.SERIAL_NUMBER = reader.readShortString(layout.serialNumberOffset, serialNumberLength);
    // The setup code names a legacy model, and that name is looked up among the device types.
    instrument.DEVICETYPE_ID = setups.getDeviceTypeId(TSetupManager::getLegacyDeviceModelName(setupCode));
    return instrument;
}

} // namespace

bool TInstrumentManager::importInstrumentFile(const QString& fileName)
{
    ProgramErrorHandler->clearErrors();
    // The import only adds to a working copy, so without an open phase it stops here with 30501.
    if (!isEditing()) {
        addError(imeImportWithoutEditing);
        return false;
    }
    // True only when every record read cleanly and the collector holds no code at the end.
    return importFieldbusRecords(fileName) && ProgramErrorHandler->succeeded();
}

bool TInstrumentManager::importFieldbusRecords(const QString& fileName)
{
    TLegacyRecordReader reader;
    // A failed load and a negative version both end as 30006.
    const int version = reader.loadFile(fileName) ? reader.readVersion() : -1;
    if (version < 0) {
        addError(imeFileUnreadable);
        return false;
    }
    // Version 0 or anything above the five layouts adds 30001.
    if (version < 1 || version > int(std::size(instrumentFileLayouts))) {
        addError(imeUnknownFileVersion);
        return false;
    }
    const TInstrumentFileLayout& layout = instrumentFileLayouts[version - 1];
    const bool oldVersion = layout.setupCodeOffset < 0;
    // Old files name no model, so one device type is looked up before the loop and given to every
    // record.
    const qint64 oldDeviceType = oldVersion ? setups.getDeviceTypeId(QStringLiteral("Velocor K4")) : 0;
    while (reader.nextRecord(layout.recordSize)) {
        if (oldVersion) {
            std::optional<TInstrumentInformation> instrument =
                oldFileInstrument(reader, layout, oldDeviceType);
            // Old records go in without the clash check; a record whose fields failed to read is
            // skipped, and the loop then ends on the failure.
            if (instrument && !reader.failed())
                appendEditInstrument(*instrument);
        } else {
            std::optional<TInstrumentInformation> instrument = newFileInstrument(reader, layout, setups);
            // A clash leaves the record out; only the last record's check decides the result.
            if (instrument && !reader.failed())
                addEditInstrument(*instrument);
        }
    }
    if (reader.failed()) {
        // The failed record's number goes along as text with the code; records taken before it
        // stay in the working copy.
        ProgramErrorHandler->addError(className, imeFileUnreadable,
                                      QString::number(reader.failedRecordNumber()));
        return false;
    }
    return true;
}

// --- Pending device updates ---

// The flag writes run inside other parts' operations (commits, the network road) and
// report nothing: the codes those operations collected survive the database handler's
// clearing of the collector.
void TInstrumentManager::writeUpdateFlags(TInstrumentInformation& instrument)
{
    TCollectedErrors kept;
    kept.takeFromCollector();
    // A failed write leaves memory and the row apart for this session: a flag set is raised
    // on the device at once, but a later start does not see it pending; a flag cleared stays
    // pending in the row, and the device is asked once more after a start.  The operation
    // that changed it reports its own codes.
    static_cast<void>(handler.updateInstrumentUpdateFlags(instrument));
    kept.restoreToCollector();
}

void TInstrumentManager::requestUpdate(DeviceRequestBit bit, qint64 id)
{
    const auto& flag = updateFlag(bit);
    for (const auto& instrument : stored()) {
        // ID 0 marks every network instrument; an unknown or fieldbus ID marks none, yet the bit
        // is still raised for that ID below.
        if (!instrument->usesFieldbus() && (id == 0 || instrument->ID == id)) {
            ((*instrument).*flag.set)(true);
            // Each marked row is written on its own, so one failed write leaves the others
            // written.
            writeUpdateFlags(*instrument);
        }
    }
    if (!requestTarget)
        return;
    // ID 0 raises the bit on every device at once instead of once per marked instrument.
    if (id != 0)
        requestTarget->raiseRequestOnDevice(bit, id);
    else
        requestTarget->raiseRequestOnAllDevices(bit);
}

void TInstrumentManager::clearUpdate(DeviceRequestBit bit, qint64 id)
{
    // A miss adds 30101 or 30201 through the lookup and leaves every flag as it was.
    const int index = findInstrumentIndexById(stored(), id);
    if (index < 0)
        return;
    TInstrumentInformation& instrument = *stored()[std::size_t(index)];
    (instrument.*updateFlag(bit).set)(false);
    writeUpdateFlags(instrument);
}

bool TInstrumentManager::isUpdatePending(DeviceRequestBit bit, qint64 id) const
{
    // A plain search instead of findInstrumentIndexById(), so asking about an unknown ID adds no
    // code to the collector.
    const auto found = std::find_if(stored().begin(), stored().end(),
                                    [id](const auto& instrument) { return instrument->ID == id; });
    return found != stored().end() && ((**found).*updateFlag(bit).get)();
}

void TInstrumentManager::requestUserUpdate(qint64 id)
{
    // Each wrapper below passes its own request bit, and updateFlag() turns that bit into the flag
    // it touches.
    requestUpdate(drbUsers, id);
}

void TInstrumentManager::requestProgramUpdate(qint64 id)
{
    requestUpdate(drbPrograms, id);
}

void TInstrumentManager::requestBagResultUpdate(qint64 id)
{
    requestUpdate(drbBagResults, id);
}

void TInstrumentManager::requestRunResultUpdate(qint64 id)
{
    requestUpdate(drbRunResults, id);
}

void TInstrumentManager::requestBagScheduleUpdate(qint64 id)
{
    requestUpdate(drbBagSchedule, id);
}

void TInstrumentManager::requestBcrOptionsUpdate(qint64 id)
{
    requestUpdate(drbBcrOptions, id);
}

void TInstrumentManager::requestGmpConfigUpdate(qint64 id)
{
    requestUpdate(drbGmpConfig, id);
}

void TInstrumentManager::requestLockEventUpdate(qint64 id)
{
    requestUpdate(drbLockEvents, id);
}

void TInstrumentManager::requestPinSetupUpdate(qint64 id)
{
    requestUpdate(drbPinSetup, id);
}

void TInstrumentManager::requestUserLockoutUpdate(qint64 id)
{
    requestUpdate(drbUserLockout, id);
}

void TInstrumentManager::requestUserUnlockUpdate(qint64 id)
{
    requestUpdate(drbUserUnlock, id);
}

void TInstrumentManager::requestDeviceClockUpdate(qint64 id)
{
    requestUpdate(drbDeviceClock, id);
}

void TInstrumentManager::clearUserUpdate(qint64 id)
{
    clearUpdate(drbUsers, id);
}

void TInstrumentManager::clearProgramUpdate(qint64 id)
{
    clearUpdate(drbPrograms, id);
}

void TInstrumentManager::clearBagResultUpdate(qint64 id)
{
    clearUpdate(drbBagResults, id);
}

void TInstrumentManager::clearRunResultUpdate(qint64 id)
{
    clearUpdate(drbRunResults, id);
}

void TInstrumentManager::clearBagScheduleUpdate(qint64 id)
{
    clearUpdate(drbBagSchedule, id);
}

void TInstrumentManager::clearBcrOptionsUpdate(qint64 id)
{
    clearUpdate(drbBcrOptions, id);
}

void TInstrumentManager::clearGmpConfigUpdate(qint64 id)
{
    clearUpdate(drbGmpConfig, id);
}

void TInstrumentManager::clearLockEventUpdate(qint64 id)
{
    clearUpdate(drbLockEvents, id);
}

void TInstrumentManager::clearPinSetupUpdate(qint64 id)
{
    clearUpdate(drbPinSetup, id);
}

void TInstrumentManager::clearUserLockoutUpdate(qint64 id)
{
    clearUpdate(drbUserLockout, id);
}

void TInstrumentManager::clearUserUnlockUpdate(qint64 id)
{
    clearUpdate(drbUserUnlock, id);
}

void TInstrumentManager::clearDeviceClockUpdate(qint64 id)
{
    clearUpdate(drbDeviceClock, id);
}

bool TInstrumentManager::isUserUpdatePending(qint64 id) const
{
    return isUpdatePending(drbUsers, id);
}

bool TInstrumentManager::isUserUnlockUpdatePending(qint64 id) const
{
    return isUpdatePending(drbUserUnlock, id);
}

bool TInstrumentManager::anyUserUnlockUpdatePending() const
{
    // Reads the flag across the whole stored list; fieldbus instruments count too but are never
    // marked by requestUpdate().
    return std::any_of(stored().begin(), stored().end(),
                       [](const auto& i) { return i->isUserUnlockUpdate(); });
}
