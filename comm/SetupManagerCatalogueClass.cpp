#include "comm/SetupManagerCatalogueClass.h"

#include "data/SetupManagerClass.h"

bool TSetupManagerCatalogue::getSettingsLimits(const TSetupInformation& setup,
                                               TSettingsLimitsInformation& limits)
{
    return setups.getSettingsLimits(setup, limits);
}

QString TSetupManagerCatalogue::getRotorTypeName(qint64 rotorTypeId)
{
    return setups.getRotorTypeName(rotorTypeId);
}

QString TSetupManagerCatalogue::getRotorTypeNameByCode(qint32 rotorCode)
{
    return setups.getRotorTypeNameByCode(rotorCode);
}

qint64 TSetupManagerCatalogue::getRotorTypeIdByIdentifier(qint32 rotorIdentifier)
{
    return setups.getRotorTypeIdByIdentifier(rotorIdentifier);
}

qint32 TSetupManagerCatalogue::getRotorCode(qint64 rotorTypeId)
{
    return setups.getRotorCode(rotorTypeId);
}

qint32 TSetupManagerCatalogue::getRotorIdentifier(const TSetupInformation& setup)
{
    return setups.getRotorIdentifier(setup);
}
