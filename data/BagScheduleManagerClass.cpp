#include "data/BagScheduleManagerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/FailedImportFile.h"
#include "platform/PlainFileName.h"
#include "platform/Windows1252.h"

#include <QFile>
#include <QStringTokenizer>
#include <sys/file.h>
#include <unordered_set>
#include <vector>

TBagScheduleManager* BagScheduleManager = nullptr;

namespace {

// Minutes as days, with the constant the schedule files were always read with.
constexpr double dayPerMinute = 0.0006944444;

void addError(int code, const QString& detail = QString())
{
    ProgramErrorHandler->addError(QStringLiteral("TBagScheduleManager"), code, detail);
}

// The first code that the failed database write left, as the detail of the file's code.
QString firstCollectedCode()
{
    TProgramErrorObject error;
    return ProgramErrorHandler->getError(0, error) ? QString::number(error.code) : QString();
}

// From the end, so that a bag that the table holds twice is found in its first slot, as a
// search from the start finds it.
QHash<QString, int> slotsOfBags(const TBagSchedulesDataArray& list)
{
    QHash<QString, int> bagSlots;
    bagSlots.reserve(qsizetype(list.size()));
    for (int slot = int(list.size()) - 1; slot >= 0; --slot) {
        if (const TBagScheduleInformation* entry = list[std::size_t(slot)].get())
            bagSlots.insert(entry->BAG_BARCODE, slot);
    }
    return bagSlots;
}

} // namespace

// A copy of the list, with where each bag stands and which slots are free found once for the
// whole merge, so that a line costs the same however long the list is.  The file's lines
// change only the copy; the stored bags they moved and the bags they added, each once and in
// the file's order, are written after the last line, the moved ones as the file's last word
// has them.  The list takes the copy over once the database kept the merge.
class TBagScheduleManager::TMergedList
{
public:
    TMergedList(const TBagSchedulesDataArray& schedules, const QHash<QString, int>& slotsOfSchedules,
                std::size_t lines)
        : bagSlots(slotsOfSchedules)
    {
        bagSlots.reserve(qsizetype(schedules.size() + lines));
        list.reserve(schedules.size());
        for (const auto& slot : schedules) {
            if (!slot)
                freeSlots.push_back(list.size());
            list.push_back(slot ? slot->clone() : nullptr);
        }
    }

    TBagScheduleInformation* find(const QString& bagBarcode) const
    {
        const auto found = bagSlots.constFind(bagBarcode);
        return found == bagSlots.cend() ? nullptr : list[std::size_t(*found)].get();
    }

    // A new bag fills the first free slot, or else a new one at the end.
    void add(std::unique_ptr<TBagScheduleInformation> entry)
    {
        std::size_t slot = list.size();
        if (freeTaken < freeSlots.size())
            slot = freeSlots[freeTaken++];
        else
            list.emplace_back();
        bagSlots.insert(entry->BAG_BARCODE, int(slot));
        added.push_back(entry.get());
        list[slot] = std::move(entry);
    }

    // A stored entry that a line moved to another product.
    void move(TBagScheduleInformation& entry)
    {
        if (entry.ID != 0 && movedIds.insert(entry.ID).second)
            moved.push_back(&entry);
    }

    const std::vector<TBagScheduleInformation*>& addedEntries() const { return added; }
    const std::vector<TBagScheduleInformation*>& movedEntries() const { return moved; }

    void moveInto(TBagSchedulesDataArray& schedules, QHash<QString, int>& slotsOfSchedules)
    {
        schedules = std::move(list);
        slotsOfSchedules = std::move(bagSlots);
    }

private:
    TBagSchedulesDataArray list;
    QHash<QString, int> bagSlots;
    // Ascending, as the list holds them.
    std::vector<std::size_t> freeSlots;
    std::size_t freeTaken = 0;
    std::vector<TBagScheduleInformation*> added;
    std::vector<TBagScheduleInformation*> moved;
    std::unordered_set<qint64> movedIds;
};

TBagScheduleManager::TBagScheduleManager(TDatabaseHandler& handler, const TProductManager& products,
                                         const TClock& clock)
    : database(handler), products(products), clock(clock)
{}

bool TBagScheduleManager::loadBagSchedules()
{
    ProgramErrorHandler->clearErrors();
    // A read the database refuses leaves the whitelist as it last gave it.
    TBagSchedulesDataArray read;
    if (!database.getBagSchedules(read))
        return false;
    schedules = std::move(read);
    bagSlots = slotsOfBags(schedules);
    return true;
}

int TBagScheduleManager::findScheduleIndex(const QString& bagBarcode) const
{
    ProgramErrorHandler->clearErrors();
    if (schedules.empty()) {
        addError(bsmNoSchedules);
        return -1;
    }
    const auto found = bagSlots.constFind(bagBarcode);
    if (found == bagSlots.cend()) {
        addError(bsmBagNotScheduled, bagBarcode);
        return -1;
    }
    return *found;
}

bool TBagScheduleManager::isBagScheduled(const QString& bagBarcode) const
{
    return findScheduleIndex(bagBarcode) >= 0;
}

bool TBagScheduleManager::isBagScheduledForProduct(const QString& bagBarcode, qint64 productId) const
{
    const TBagScheduleInformation* entry = recordAt(schedules, findScheduleIndex(bagBarcode));
    return entry && products.getProductBarcode(productId) == entry->PRODUCT_BARCODE;
}

void TBagScheduleManager::importBagScheduleFile()
{
    ProgramErrorHandler->clearErrors();
    changed = false;
    // Another program's lock costs the check one brief wait, whatever it writes: the purge,
    // the file and the devices' flags.
    TLockWaitSeries lockWait(database, importLockWaitMs);
    purgeExpiredSchedules(lockWait);
    int failure = 0;
    QString detail;
    const QString fileName = bagScheduleFileName();
    if (!fileName.isEmpty() && !hasPlainFileName()) {
        // Never followed out of the configured folder: nothing is read, moved or deleted.
        failure = bsmFileUnreadable;
    } else if (!fileName.isEmpty() && QFile::exists(fileName)) {
        const TMergeResult result = lockWait([&] { return mergeBagScheduleFile(fileName); });
        if (result == TMergeResult::Merged) {
            QFile::remove(fileName);
        } else if (result == TMergeResult::Unreadable) {
            failure = bsmFileUnreadable;
        } else if (result == TMergeResult::NotStored) {
            failure = bsmFileRowNotStored;
            detail = firstCollectedCode();
        }
        // Another tick would fail on it again: the administrator finds it beside.
        if (failure != 0)
            setAsideFailedFile(fileName);
    }
    if (changed && instruments) {
        lockWait([this] {
            instruments->requestBagScheduleUpdate(0);
            return true;
        });
    }
    // A failed purge or device flag is not reported: the purge tries again next time.
    ProgramErrorHandler->clearErrors();
    if (failure != 0)
        addError(failure, detail.isEmpty() ? fileName : fileName + u' ' + detail);
}

QString TBagScheduleManager::bagScheduleFileName() const
{
    if (!configuration)
        return QString();
    const TBarcodeConfig& codes = configuration->getConfiguration().barcodeConfig;
    if (!codes.checkBagSchedule || !codes.bagScheduleSetUp)
        return QString();
    return codes.bagScheduleDirectory + codes.bagScheduleFileName;
}

bool TBagScheduleManager::hasPlainFileName() const
{
    return isPlainFileName(configuration->getConfiguration().barcodeConfig.bagScheduleFileName);
}

// Gone from memory even when a row stays: the next start purges it again.  All rows go in
// one transaction, which costs one sync of the disk however many bags a file scheduled
// together; a row the database refuses stays alone, a refused transaction keeps them all.
void TBagScheduleManager::purgeExpiredSchedules(TLockWaitSeries<TDatabaseHandler>& lockWait)
{
    const TDateTime now = clock.now();
    std::vector<std::size_t> expired;
    for (std::size_t slot = 0; slot < schedules.size(); ++slot) {
        if (schedules[slot] && schedules[slot]->TIME_INVALIDATED < now)
            expired.push_back(slot);
    }
    if (expired.empty())
        return;
    static_cast<void>(lockWait([&] {
        return database.writeTogether(DatabaseTable::BagSchedules, [&] {
            for (const std::size_t slot : expired)
                static_cast<void>(database.deleteBagSchedule(*schedules[slot]));
            return true;
        });
    }));
    for (const std::size_t slot : expired)
        schedules[slot].reset();
    bagSlots = slotsOfBags(schedules);
    changed = true;
}

TBagScheduleManager::TMergeResult TBagScheduleManager::mergeBagScheduleFile(const QString& fileName)
{
    QByteArray content;
    {
        QFile file(fileName);
        // A writer that still holds its lock on the file gets it back unread.
        if (!file.open(QIODevice::ReadWrite) || flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
            return TMergeResult::Locked;
        content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return TMergeResult::Unreadable;
    }
    return mergeLines(content);
}

// The whole file or nothing: the list takes the merged entries once the database kept them,
// so that no device is sent a bag that the database does not hold.
TBagScheduleManager::TMergeResult TBagScheduleManager::mergeLines(const QByteArray& content)
{
    if (!database.isDatabaseOpen())
        return TMergeResult::Refused;
    const QString text = fromWindows1252(content);
    const TDateTime now = clock.now();
    TBagSchedulesDataArray entries;
    // Lines end in CR LF, LF or CR; they are read as views of the text, none copied.
    for (QStringView piece : qTokenize(QStringView(text), u'\n')) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        for (const QStringView line : qTokenize(piece, u'\r')) {
            auto entry = std::make_unique<TBagScheduleInformation>();
            if (parseBagScheduleLine(line, now, *entry))
                entries.push_back(std::move(entry));
        }
    }
    TMergedList merged(schedules, bagSlots, entries.size());
    bool mergedChanged = false;
    for (auto& entry : entries)
        mergeEntry(merged, std::move(entry), mergedChanged);
    const TLockRefusalWatch lock(database);
    const bool stored = database.writeTogether(DatabaseTable::BagSchedules, [&] {
        return database.updateBagSchedules(merged.movedEntries()) &&
               database.addBagSchedules(merged.addedEntries());
    });
    if (!stored)
        return lock.refused() ? TMergeResult::Refused : TMergeResult::NotStored;
    merged.moveInto(schedules, bagSlots);
    changed = changed || mergedChanged;
    return TMergeResult::Merged;
}

// A line that names the product the bag already has keeps the entry, its expiry included.
void TBagScheduleManager::mergeEntry(TMergedList& merged, std::unique_ptr<TBagScheduleInformation> entry,
                                     bool& listChanged)
{
    TBagScheduleInformation* stored = merged.find(entry->BAG_BARCODE);
    if (!stored) {
        listChanged = true;
        merged.add(std::move(entry));
        return;
    }
    if (stored->PRODUCT_BARCODE == entry->PRODUCT_BARCODE)
        return;
    stored->PRODUCT_BARCODE = entry->PRODUCT_BARCODE;
    stored->TIME_INVALIDATED = entry->TIME_INVALIDATED;
    merged.move(*stored);
    listChanged = true;
}

// bag;program;minutes with the list separator; nothing is trimmed, since blanks belong to
// the barcodes.  Without minutes, or with minutes that are no number, the entry holds a day.
bool TBagScheduleManager::parseBagScheduleLine(QStringView line, TDateTime now,
                                               TBagScheduleInformation& entry) const
{
    const QChar separator = configuration ? configuration->getListSeparator() : u';';
    entry.TIME_INVALIDATED = now + 1.0;
    const qsizetype first = line.indexOf(separator);
    if (first < 0)
        return false;
    const qsizetype second = line.indexOf(separator, first + 1);
    if (second < 0)
        return false;
    entry.BAG_BARCODE = line.first(first).toString();
    entry.PRODUCT_BARCODE = line.sliced(first + 1, second - first - 1).toString();
    bool isNumber = false;
    const int minutes = line.sliced(second + 1).toInt(&isNumber, 10);
    if (isNumber)
        entry.TIME_INVALIDATED = now + minutes * dayPerMinute;
    return !entry.BAG_BARCODE.isEmpty() && !entry.PRODUCT_BARCODE.isEmpty();
}

void TBagScheduleManager::buildWhitelistJson(QByteArray& text) const
{
    TJSONBuilder json;
    json.beginArray();
    for (const auto& entry : schedules) {
        if (!entry)
            continue;
        json.beginObject();
        json.addString("bloodBagBarcode", toWindows1252(entry->BAG_BARCODE));
        json.addString("programBarcode", toWindows1252(entry->PRODUCT_BARCODE));
        json.endObject();
    }
    json.endArray();
    text = json.getText();
}
