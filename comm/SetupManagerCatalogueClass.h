#pragma once

#include "comm/FieldbusDataContextClass.h"

class TSetupManager;

// The fieldbus units' catalogue questions, answered by the setup manager.  The poll and
// the run cycle ask them on the program's one thread and must not stall it: the setup
// manager keeps every answer the database gave and reads what it does not have without
// waiting for another connection's lock (a second installation on a shared workspace, the
// sqlite3 tool).  A question whose read was refused so, or failed otherwise (an I/O error on
// a shared workspace), gets no answer here and is asked again later.
class TSetupManagerCatalogue final : public TFieldbusSetupCatalogue
{
public:
    explicit TSetupManagerCatalogue(const TSetupManager& setups) : setups(setups) {}

    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation& setup) override;
    std::optional<QString> getRotorTypeName(qint64 rotorTypeId) override;
    std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) override;
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override;
    std::optional<qint32> getRotorCode(qint64 rotorTypeId) override;
    std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) override;
    std::optional<QString> getProfileFileName(const TSetupInformation& setup) override;

private:
    const TSetupManager& setups;
};
