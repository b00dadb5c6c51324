#pragma once

#include "comm/FieldbusDataContextClass.h"

#include <array>
#include <map>

class TDatabaseHandler;
class TSetupManager;

// The fieldbus units' catalogue questions, answered by the setup manager.  The poll and
// the run cycle ask them on the program's one thread and must not stall it: a question is
// never made to wait for a lock that another connection holds (a second installation on a
// shared workspace, the sqlite3 tool), it gets no answer then and is asked again later, as
// is one whose read failed otherwise (an I/O error on a shared workspace).  The catalogue's
// rows are read-only, so every answer the database gave, "not found" included, is kept until
// the next start of communication and given again without asking it.
class TSetupManagerCatalogue final : public TFieldbusSetupCatalogue
{
public:
    TSetupManagerCatalogue(const TSetupManager& setups, TDatabaseHandler& database)
        : setups(setups), database(database)
    {}

    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation& setup) override;
    std::optional<QString> getRotorTypeName(qint64 rotorTypeId) override;
    std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) override;
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override;
    std::optional<qint32> getRotorCode(qint64 rotorTypeId) override;
    std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) override;
    std::optional<QString> getProfileFileName(const TSetupInformation& setup) override;
    void forgetAnswers() override;

private:
    // A setup's four type IDs: device, emulation, rotor and bucket type.
    using TSetupKey = std::array<qint64, 4>;
    static TSetupKey keyOf(const TSetupInformation& setup);

    // The kept answer to the key, else the setup manager's, kept when the database gave it.
    template <class TKey, class TValue, class TRead>
    std::optional<TValue> answer(std::map<TKey, TValue>& kept, const TKey& key, TRead read);

    const TSetupManager& setups;
    TDatabaseHandler& database;
    std::map<TSetupKey, TSettingsLimitsInformation> settingsLimits;
    std::map<qint64, QString> rotorTypeNames;
    std::map<qint32, QString> rotorTypeNamesByCode;
    std::map<qint32, qint64> rotorTypeIdsByIdentifier;
    std::map<qint64, qint32> rotorCodes;
    std::map<TSetupKey, qint32> rotorIdentifiers;
    std::map<TSetupKey, QString> profileFileNames;
};
