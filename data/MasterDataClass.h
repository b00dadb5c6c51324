#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <functional>

class TAccessHistoryManager;
class TBagScheduleManager;
class TDatabaseHandler;
class TInstrumentManager;
class TProductManager;
class TResultCodeManager;
class TSetupManager;
class TUserManager;

// The parts of the database that the program holds in memory, in the order in which they
// are loaded: products and instruments name the catalogue's types, the bag whitelist names
// products.
enum class TMasterDataPart
{
    Setups,
    Instruments,
    Users,
    Products,
    ResultCodes,
    BagSchedules,
};

// Loads what the managers hold of the database: the setup manager's catalogue answers and
// the lists of instruments, users, products, result codes and the bag whitelist.  The start
// loads each part once.
//
// A workspace export, import or disconnection closes the database and opens the file of the
// data folder then in use, which may be another installation's, with other records under
// the same ids.  From the close until that file is open and every part is read from it, what
// the managers hold is the file before's: nothing may be logged on, edited, imported or
// stored by it (isCurrent).  The access history's entries are held from the close until the
// user list of the file opened is read, and released then, each under its user id only where
// that list holds the very row the id named; each load of the user list here, the start's
// too, takes up the entries that earlier runs kept for the file open.  An open or a load that the database
// refuses (another program's lock, or any failure) keeps what was held and is tried again
// by later calls, so that the program never stays without its database.
class TMasterData
{
public:
    struct TManagers
    {
        TSetupManager& setups;
        TInstrumentManager& instruments;
        TUserManager& users;
        TProductManager& products;
        TResultCodeManager& resultCodes;
        TBagScheduleManager& bagSchedules;
        TAccessHistoryManager& accessHistory;
    };

    TMasterData(TDatabaseHandler& handler, const TManagers& managers);

    // One part's load at the start; its codes stay in the collector.
    bool load(TMasterDataPart part);

    // Before the database is closed for another file.  Told first: what the program keeps
    // of the file before (kept runs) can still be put aside.
    void closeForAnotherFile();
    std::function<void()> OnClosingForAnotherFile;
    // Opens the file and loads every part from it, in their order.  Another connection's
    // lock costs one wait in all: after one refusal nothing else waits.  A refused open or
    // load stays due for reloadDue.  True when the file is open and every part was loaded.
    bool openAnotherFile(const QString& fileName);
    // Opens the file still due, then tries the parts still due; by default without waiting
    // for another connection's lock, so that a window's tick never stalls, while an action of
    // the person's may wait once.  A part whose list a window is editing stays due: its load
    // would end that editing.  Nothing is opened while the database is closed for a change
    // that names no file yet.  True when the lists are the open file's.
    bool reloadDue(int firstLockWaitMs = 0);
    // The database is open and every list the managers hold was read from it.
    bool isCurrent() const;
    // Whether the last open or load that failed was refused by another connection's lock
    // (else the file could not be opened or read).
    bool wasLastRefusedByLock() const { return lastRefusedByLock; }

    static constexpr std::size_t partCount = std::size_t(TMasterDataPart::BagSchedules) + 1;

private:
    bool openDue();
    bool isEdited(TMasterDataPart part) const;
    // The access history's entries, once the user list is read; the collector stays as the
    // load left it.
    void releaseAccessEntries();

    TDatabaseHandler& handler;
    TManagers managers;
    std::array<bool, partCount> due{};
    // Closed for a change: nothing is opened until the file is named.
    bool closedForChange = false;
    QString fileToOpen;
    bool lastRefusedByLock = false;
};

// Created with the program's single objects, released with them.
extern TMasterData* MasterData;
