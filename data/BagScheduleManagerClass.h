#pragma once

#include "data/BagScheduleInformationClass.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>

class TConfigurationHandler;
class TDatabaseHandler;
template <class TOwner>
class TLockWaitSeries;
class TInstrumentManager;
class TProductManager;

enum BagScheduleManagerErrorCode : int
{
    bsmNoSchedules = 110001,
    bsmBagNotScheduled = 110002,
    // The bag-schedule file was opened but could not be read, or its configured name is no
    // plain file name.
    bsmFileUnreadable = 110003,
    // The database refused the file for another cause than another program's lock or a
    // closed database; the detail holds the database's code.
    bsmFileRowNotStored = 110004,
};

// The bag whitelist: which blood-bag barcode may be processed with which product barcode,
// and until when.  Only the bag-schedule file that another system drops into the
// configured folder feeds it; expiry removes entries.  The list keeps the slots of expired
// entries empty for the next new bags, so the order that the devices receive stays stable.
// A scanned bag is looked up, and a file's line merged, at the same cost whatever the size
// of the list.  Main thread only.
class TBagScheduleManager
{
public:
    TBagScheduleManager(TDatabaseHandler& handler, const TProductManager& products,
                        const TClock& clock = systemClock());
    TBagScheduleManager(const TBagScheduleManager&) = delete;
    TBagScheduleManager& operator=(const TBagScheduleManager&) = delete;

    // Both are created after this manager.  Without the instrument manager nobody is told
    // of a change; without the configuration handler the file is never read.
    void setInstrumentManager(TInstrumentManager* manager) { instruments = manager; }
    void setConfigurationHandler(const TConfigurationHandler* handler) { configuration = handler; }

    // Every stored row, expired ones included: the first file check purges them.
    bool loadBagSchedules();
    // Exact, case-sensitive barcodes.
    bool isBagScheduled(const QString& bagBarcode) const;
    bool isBagScheduledForProduct(const QString& bagBarcode, qint64 productId) const;

    // Purges expired entries, merges the bag-schedule file when one is configured and
    // present, and tells the network devices when the list changed.  The file is merged
    // whole in one write transaction, and the list changes only once the database kept it;
    // the file is deleted then.  A file that another program's lock (after one wait of
    // importLockWaitMs at most for the whole check) or a closed database kept out stays for
    // a later call.  One that cannot be read (110003), or that the database refused for
    // another cause (110004 with the database's code), is set aside as "<name>.fehler"
    // (setAsideFailedFile) with its code collected.  A configured name with a path in it is
    // refused (110003) before any file is touched.
    void importBagScheduleFile();
    // As brief as the user import's: the check runs on the clock's tick.
    static constexpr int importLockWaitMs = 300;

    // The body of the whitelist request: [{"bloodBagBarcode":…,"programBarcode":…},…].
    void buildWhitelistJson(QByteArray& text) const;

    const TBagSchedulesDataArray& getBagSchedules() const { return schedules; }

private:
    enum class TMergeResult
    {
        Merged,
        // Its writer still holds the file.
        Locked,
        Unreadable,
        // Another program's lock, or a closed database: nothing is wrong with the file.
        Refused,
        NotStored,
    };

    // The copy of the list that a merge fills (BagScheduleManagerClass.cpp).
    class TMergedList;

    void purgeExpiredSchedules(TLockWaitSeries<TDatabaseHandler>& lockWait);
    TMergeResult mergeBagScheduleFile(const QString& fileName);
    TMergeResult mergeLines(const QByteArray& content);
    bool parseBagScheduleLine(QStringView line, TDateTime now, TBagScheduleInformation& entry) const;
    // Into the copy alone: its rows are written after the file's last line.
    void mergeEntry(TMergedList& merged, std::unique_ptr<TBagScheduleInformation> entry, bool& listChanged);
    QString bagScheduleFileName() const;
    // Only with the configuration handler set.
    bool hasPlainFileName() const;
    int findScheduleIndex(const QString& bagBarcode) const;

    TDatabaseHandler& database;
    const TProductManager& products;
    const TClock& clock;
    TInstrumentManager* instruments = nullptr;
    const TConfigurationHandler* configuration = nullptr;
    // An empty slot is a null pointer.
    TBagSchedulesDataArray schedules;
    // The first slot of each bag in `schedules`, changed with it.
    QHash<QString, int> bagSlots;
    bool changed = false;
};

// Created with the other program objects, released by the main window's close handler.
extern TBagScheduleManager* BagScheduleManager;
