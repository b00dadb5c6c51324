#pragma once

#include <array>
#include <cstddef>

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
// loads each part once.  Once the database is opened on another file (a workspace export,
// import or disconnection), every part is loaded anew, so that lookups, log-ons and the
// management windows answer from that file.  A part whose load the database refused keeps
// what it held, so that nobody is logged off by it, and stays due until a later try loads it.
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
    };

    TMasterData(TDatabaseHandler& handler, const TManagers& managers) : handler(handler), managers(managers)
    {}

    // One part's load; its codes stay in the collector.
    bool load(TMasterDataPart part);
    // After the database was opened on another file: every part is due, and the parts are
    // loaded in their order.  Another connection's lock costs one wait: after one refusal
    // the other parts do not wait.  True when every part was loaded.
    bool reload();
    // Tries the parts still due; by default without waiting for another connection's lock,
    // so that a window's tick never stalls, while an action of the person's may wait once.
    // A part whose list a window is editing stays due: its load would end that editing.
    // True when no part is left due.
    bool reloadDue(int firstLockWaitMs = 0);
    bool isReloadDue() const;

    static constexpr std::size_t partCount = std::size_t(TMasterDataPart::BagSchedules) + 1;

private:
    bool loadDue(int firstLockWaitMs);
    bool isEdited(TMasterDataPart part) const;

    TDatabaseHandler& handler;
    TManagers managers;
    std::array<bool, partCount> due{};
};

// Created with the program's single objects, released with them.
extern TMasterData* MasterData;
