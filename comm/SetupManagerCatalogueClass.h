#pragma once

#include "comm/FieldbusDataContextClass.h"

class TSetupManager;

// The fieldbus units' catalogue questions, handed on unchanged to the setup manager.
class TSetupManagerCatalogue final : public TFieldbusSetupCatalogue
{
public:
    explicit TSetupManagerCatalogue(TSetupManager& setups) : setups(setups) {}

    bool getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits) override;
    QString getRotorTypeName(qint64 rotorTypeId) override;
    QString getRotorTypeNameByCode(qint32 rotorCode) override;
    qint64 getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override;
    qint32 getRotorCode(qint64 rotorTypeId) override;
    qint32 getRotorIdentifier(const TSetupInformation& setup) override;

private:
    TSetupManager& setups;
};
