#pragma once

#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The setup catalogue questions of the fieldbus data units and the run cycle.  They are
// the setup manager's and answer the same way (an empty name, 0, -1, or limits of 0, for
// "not found"); none at all while the database cannot be read (another connection holds
// its lock), which is never an answer: the caller asks again later.
class TFieldbusSetupCatalogue
{
public:
    virtual ~TFieldbusSetupCatalogue() = default;

    virtual std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation& setup) = 0;
    virtual std::optional<QString> getRotorTypeName(qint64 rotorTypeId) = 0;
    virtual std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) = 0;
    virtual std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) = 0;
    virtual std::optional<qint32> getRotorCode(qint64 rotorTypeId) = 0;
    virtual std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) = 0;
    // The speed-profile file of the setup, a plain name in the program's profile folder.
    virtual std::optional<QString> getProfileFileName(const TSetupInformation& setup) = 0;
};

// What the fieldbus data units ask of the rest of the program while they take in an
// answer: the poll cycle's time and the setup catalogue.  The poll cycle provides it.
class TFieldbusDataContext : public TFieldbusSetupCatalogue
{
public:
    // "Now" for everything the fieldbus units record: the start of the current poll cycle.
    virtual TDateTime getCycleStartTime() const = 0;
};
