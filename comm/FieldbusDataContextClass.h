#pragma once

#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>

// The setup catalogue questions of the fieldbus data units.  They are the setup manager's
// and answer the same way (an empty name, 0, -1 or false for "not found").
class TFieldbusSetupCatalogue
{
public:
    virtual ~TFieldbusSetupCatalogue() = default;

    virtual bool getSettingsLimits(const TSetupInformation& setup, TSettingsLimitsInformation& limits) = 0;
    virtual QString getRotorTypeName(qint64 rotorTypeId) = 0;
    virtual QString getRotorTypeNameByCode(qint32 rotorCode) = 0;
    virtual qint64 getRotorTypeIdByIdentifier(qint32 rotorIdentifier) = 0;
    virtual qint32 getRotorCode(qint64 rotorTypeId) = 0;
    virtual qint32 getRotorIdentifier(const TSetupInformation& setup) = 0;
};

// What the fieldbus data units ask of the rest of the program while they take in an
// answer: the poll cycle's time and the setup catalogue.  The poll cycle provides it.
class TFieldbusDataContext : public TFieldbusSetupCatalogue
{
public:
    // "Now" for everything the fieldbus units record: the start of the current poll cycle.
    virtual TDateTime getCycleStartTime() const = 0;
};
