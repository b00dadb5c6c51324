#include "comm/SetupManagerCatalogueClass.h"

#include "data/DatabaseHandlerClass.h"
#include "data/DatabaseTables.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"

TSetupManagerCatalogue::TSetupKey TSetupManagerCatalogue::keyOf(const TSetupInformation& setup)
{
    return {setup.DEVICETYPE_ID, setup.EMULATIONTYPE_ID, setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID};
}

template <class TKey, class TValue, class TRead>
std::optional<TValue> TSetupManagerCatalogue::answer(std::map<TKey, TValue>& kept, const TKey& key,
                                                     TRead read)
{
    if (const auto found = kept.find(key); found != kept.end())
        return found->second;
    TValue value;
    {
        const TLockWaitScope noWait(database, 0);
        // Some lookups answer without asking the database; no code from before may count
        // against them.
        ProgramErrorHandler->clearErrors();
        value = read();
    }
    // Only what the database answered is kept: a read that failed is asked again.
    if (!collectedOnlyNotFound())
        return std::nullopt;
    kept.emplace(key, value);
    return value;
}

std::optional<TSettingsLimitsInformation>
TSetupManagerCatalogue::getSettingsLimits(const TSetupInformation& setup)
{
    return answer(settingsLimits, keyOf(setup), [&] {
        // A setup that no setup type matches allows nothing: its limits stay 0.
        TSettingsLimitsInformation limits;
        setups.getSettingsLimits(setup, limits);
        return limits;
    });
}

std::optional<QString> TSetupManagerCatalogue::getRotorTypeName(qint64 rotorTypeId)
{
    return answer(rotorTypeNames, rotorTypeId, [&] { return setups.getRotorTypeName(rotorTypeId); });
}

std::optional<QString> TSetupManagerCatalogue::getRotorTypeNameByCode(qint32 rotorCode)
{
    return answer(rotorTypeNamesByCode, rotorCode, [&] { return setups.getRotorTypeNameByCode(rotorCode); });
}

std::optional<qint64> TSetupManagerCatalogue::getRotorTypeIdByIdentifier(qint32 rotorIdentifier)
{
    return answer(rotorTypeIdsByIdentifier, rotorIdentifier,
                  [&] { return setups.getRotorTypeIdByIdentifier(rotorIdentifier); });
}

std::optional<qint32> TSetupManagerCatalogue::getRotorCode(qint64 rotorTypeId)
{
    return answer(rotorCodes, rotorTypeId, [&] { return setups.getRotorCode(rotorTypeId); });
}

std::optional<qint32> TSetupManagerCatalogue::getRotorIdentifier(const TSetupInformation& setup)
{
    return answer(rotorIdentifiers, keyOf(setup), [&] { return setups.getRotorIdentifier(setup); });
}

std::optional<QString> TSetupManagerCatalogue::getProfileFileName(const TSetupInformation& setup)
{
    return answer(profileFileNames, keyOf(setup), [&] { return setups.getProfileFileName(setup); });
}

void TSetupManagerCatalogue::forgetAnswers()
{
    settingsLimits.clear();
    rotorTypeNames.clear();
    rotorTypeNamesByCode.clear();
    rotorTypeIdsByIdentifier.clear();
    rotorCodes.clear();
    rotorIdentifiers.clear();
    profileFileNames.clear();
}
