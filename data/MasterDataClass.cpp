#include "data/MasterDataClass.h"

#include "data/BagScheduleManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"

#include <algorithm>

TMasterData* MasterData = nullptr;

bool TMasterData::load(TMasterDataPart part)
{
    switch (part) {
    case TMasterDataPart::Setups:
        return managers.setups.loadTypeTables();
    case TMasterDataPart::Instruments:
        return managers.instruments.loadInstruments();
    case TMasterDataPart::Users:
        return managers.users.loadUsers();
    case TMasterDataPart::Products:
        return managers.products.loadProducts();
    case TMasterDataPart::ResultCodes:
        return managers.resultCodes.loadResultCodes();
    case TMasterDataPart::BagSchedules:
        return managers.bagSchedules.loadBagSchedules();
    }
    return false;
}

bool TMasterData::isEdited(TMasterDataPart part) const
{
    switch (part) {
    case TMasterDataPart::Instruments:
        return managers.instruments.isEditing();
    case TMasterDataPart::Users:
        return managers.users.isEditing();
    case TMasterDataPart::Products:
        return managers.products.isEditing();
    case TMasterDataPart::ResultCodes:
        return managers.resultCodes.isEditing();
    case TMasterDataPart::Setups:
    case TMasterDataPart::BagSchedules:
        return false;
    }
    return false;
}

bool TMasterData::reload()
{
    due.fill(true);
    return loadDue(handler.getLockWait());
}

bool TMasterData::reloadDue()
{
    return loadDue(0);
}

bool TMasterData::isReloadDue() const
{
    return std::ranges::any_of(due, [](bool partDue) { return partDue; });
}

bool TMasterData::loadDue(int firstLockWaitMs)
{
    TLockWaitSeries series(handler, firstLockWaitMs);
    for (std::size_t index = 0; index < partCount; ++index) {
        const auto part = TMasterDataPart(index);
        if (due[index] && !isEdited(part))
            due[index] = !series([&] { return load(part); });
    }
    return !isReloadDue();
}
