#include "comm/SetupManagerCatalogueClass.h"

#include "data/DatabaseTables.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"

namespace {

// The setup manager's answer, or none when its read failed.  Some lookups answer without
// asking the database; no code from before may count against them.
template <class TLookUp>
auto answer(TLookUp lookUp) -> std::optional<decltype(lookUp())>
{
    ProgramErrorHandler->clearErrors();
    auto value = lookUp();
    if (!databaseAnswered())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TSettingsLimitsInformation>
TSetupManagerCatalogue::getSettingsLimits(const TSetupInformation& setup)
{
    return answer([&] {
        // A setup that no setup type matches allows nothing: its limits stay 0.
        TSettingsLimitsInformation limits;
        setups.getSettingsLimits(setup, limits);
        return limits;
    });
}

std::optional<QString> TSetupManagerCatalogue::getRotorTypeName(qint64 rotorTypeId)
{
    return answer([&] { return setups.getRotorTypeName(rotorTypeId); });
}

std::optional<QString> TSetupManagerCatalogue::getRotorTypeNameByCode(qint32 rotorCode)
{
    return answer([&] { return setups.getRotorTypeNameByCode(rotorCode); });
}

std::optional<qint64> TSetupManagerCatalogue::getRotorTypeIdByIdentifier(qint32 rotorIdentifier)
{
    return answer([&] { return setups.getRotorTypeIdByIdentifier(rotorIdentifier); });
}

std::optional<qint32> TSetupManagerCatalogue::getRotorCode(qint64 rotorTypeId)
{
    return answer([&] { return setups.getRotorCode(rotorTypeId); });
}

std::optional<qint32> TSetupManagerCatalogue::getRotorIdentifier(const TSetupInformation& setup)
{
    return answer([&] { return setups.getRotorIdentifier(setup); });
}

std::optional<QString> TSetupManagerCatalogue::getProfileFileName(const TSetupInformation& setup)
{
    return answer([&] { return setups.getProfileFileName(setup); });
}
