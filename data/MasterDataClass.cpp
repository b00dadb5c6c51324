#include "data/MasterDataClass.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/BagScheduleManagerClass.h"
#include "data/CollectedErrorsClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"

#include <algorithm>
#include <iterator>

TMasterData* MasterData = nullptr;

namespace {

using TManagers = TMasterData::TManagers;

// A part's load, and whether a window edits its list (a load would end that editing).
struct TPartOperations
{
    bool (*load)(const TManagers& managers);
    bool (*isEdited)(const TManagers& managers);
};

bool neverEdited(const TManagers&)
{
    return false;
}

// In the order of TMasterDataPart.
const TPartOperations partOperations[] = {
    {[](const TManagers& m) { return m.setups.loadTypeTables(); }, &neverEdited},
    {[](const TManagers& m) { return m.instruments.loadInstruments(); },
     [](const TManagers& m) { return m.instruments.isEditing(); }},
    {[](const TManagers& m) { return m.users.loadUsers(); }, [](const TManagers& m) { return m.users.isEditing(); }},
    {[](const TManagers& m) { return m.products.loadProducts(); },
     [](const TManagers& m) { return m.products.isEditing(); }},
    {[](const TManagers& m) { return m.resultCodes.loadResultCodes(); },
     [](const TManagers& m) { return m.resultCodes.isEditing(); }},
    {[](const TManagers& m) { return m.bagSchedules.loadBagSchedules(); }, &neverEdited},
};

static_assert(std::size(partOperations) == TMasterData::partCount);

const TPartOperations& operationsOf(TMasterDataPart part)
{
    return partOperations[std::size_t(part)];
}

} // namespace

TMasterData::TMasterData(TDatabaseHandler& handler, const TManagers& managers)
    : handler(handler), managers(managers)
{
    // The rows an entry's user id names, which tell it from another file's row under that id.
    managers.accessHistory.setUserRows(
        [&users = managers.users](qint64 userId) { return users.findStoredUserWithId(userId); });
}

bool TMasterData::load(TMasterDataPart part)
{
    if (!operationsOf(part).load(managers))
        return false;
    if (part == TMasterDataPart::Users)
        releaseAccessEntries();
    return true;
}

void TMasterData::releaseAccessEntries()
{
    TCollectedErrors loaded;
    loaded.takeFromCollector();
    managers.accessHistory.releaseEntries();
    loaded.restoreToCollector();
}

bool TMasterData::isEdited(TMasterDataPart part) const
{
    return operationsOf(part).isEdited(managers);
}

void TMasterData::closeForAnotherFile()
{
    if (OnClosingForAnotherFile)
        OnClosingForAnotherFile();
    // The entries from now on belong to the file the change opens, and name users of the file
    // before by their ids: they wait until that file's user list is read.
    managers.accessHistory.holdEntries();
    handler.closeDatabase();
    due.fill(true);
    closedForChange = true;
    fileToOpen.clear();
}

bool TMasterData::openAnotherFile(const QString& fileName)
{
    // The file may be another installation's, with other users under the same ids.
    managers.users.expectAnotherFile();
    due.fill(true);
    closedForChange = false;
    fileToOpen = fileName;
    managers.accessHistory.holdEntriesFor(fileName);
    return reloadDue(handler.getLockWait());
}

bool TMasterData::isCurrent() const
{
    return !closedForChange && fileToOpen.isEmpty() && handler.isDatabaseOpen() &&
           std::ranges::none_of(due, [](bool partDue) { return partDue; });
}

bool TMasterData::reloadDue(int firstLockWaitMs)
{
    if (closedForChange)
        return false;
    lastRefusedByLock = false;
    TLockWaitSeries series(handler, firstLockWaitMs);
    if (!series([this] { return openDue(); })) {
        lastRefusedByLock = series.wasLastRefused();
        return false;
    }
    for (std::size_t index = 0; index < partCount; ++index) {
        const auto part = TMasterDataPart(index);
        if (!due[index] || isEdited(part))
            continue;
        due[index] = !series([&] { return load(part); });
        if (due[index])
            lastRefusedByLock = series.wasLastRefused();
    }
    return isCurrent();
}

bool TMasterData::openDue()
{
    if (fileToOpen.isEmpty())
        return true;
    if (!handler.openDatabase(fileToOpen))
        return false;
    fileToOpen.clear();
    return true;
}
