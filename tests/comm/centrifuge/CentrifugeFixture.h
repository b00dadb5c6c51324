#pragma once

#include "comm/FieldbusDataContextClass.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/Net_type.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <map>

// A catalogue of two rotors after the template database: rotor "3149" (code 8) of the
// Velocor K4, whose bucket "8205" a device reports as 8205, and rotor "3157" (code 4) of
// the Velocor K2 with its bucket "8207" (identifier 2104).
class FakeFieldbusContext : public TFieldbusDataContext
{
public:
    static constexpr qint64 rotor3149 = 1;
    static constexpr qint64 rotor3157 = 5;
    static constexpr qint64 bucket8205 = 1;
    static constexpr qint64 bucket8207 = 2;

    TDateTime cycleStart = encodeDateTime(2024, 3, 5, 8, 0, 0);
    TSettingsLimitsInformation limits;
    // While false, nothing can be read: another connection holds the database's lock.
    bool readable = true;

    TDateTime getCycleStartTime() const override { return cycleStart; }

    std::optional<TSettingsLimitsInformation> getSettingsLimits(const TSetupInformation&) override
    {
        return readable ? std::optional(limits) : std::nullopt;
    }
    std::optional<QString> getRotorTypeName(qint64 rotorTypeId) override
    {
        return valueOr(rotorNames, rotorTypeId, QString());
    }
    std::optional<QString> getRotorTypeNameByCode(qint32 rotorCode) override
    {
        for (const auto& [id, code] : rotorCodes) {
            if (code == rotorCode)
                return getRotorTypeName(id);
        }
        return QString();
    }
    std::optional<qint64> getRotorTypeIdByIdentifier(qint32 rotorIdentifier) override
    {
        for (const auto& [key, identifier] : identifiers) {
            if (identifier == rotorIdentifier)
                return key.first;
        }
        return 0;
    }
    std::optional<qint32> getRotorCode(qint64 rotorTypeId) override
    {
        return readable ? std::optional(valueOr(rotorCodes, rotorTypeId, -1)) : std::nullopt;
    }
    std::optional<qint32> getRotorIdentifier(const TSetupInformation& setup) override
    {
        if (!readable)
            return std::nullopt;
        return valueOr(identifiers, std::pair(setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID), 0);
    }
    std::optional<QString> getProfileFileName(const TSetupInformation&) override { return QString(); }

private:
    template <class Map, class Key, class Value>
    static Value valueOr(const Map& map, const Key& key, Value fallback)
    {
        const auto found = map.find(key);
        return found == map.end() ? fallback : found->second;
    }

    const std::map<qint64, QString> rotorNames{{rotor3149, "3149"}, {rotor3157, "3157"}};
    const std::map<qint64, qint32> rotorCodes{{rotor3149, 8}, {rotor3157, 4}};
    // By rotor and bucket type, as the setup types have them.
    const std::map<std::pair<qint64, qint64>, qint32> identifiers{{{rotor3149, bucket8205}, 8205},
                                                                  {{rotor3157, bucket8207}, 2104}};
};

class CentrifugeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        record.busAddress = 5;
        record.softwareCompatible = true;
        useConfiguration("Velocor K4/Velocor K7");
    }

    void useConfiguration(const char* name) { record.deviceConfig.NAME = QString::fromLatin1(name); }

    // A status answer of address 5 with the four words.
    void answerStatus(const char* word2, const char* word1, const char* changedActual = "0000",
                      const char* changedSet = "0000")
    {
        record.answerText = QByteArray("05z0") + word2 + word1 + changedActual + changedSet;
    }

    bool decodeStatus() { return decodeDeviceErrors(context, record) && decodeStatusFlags(record); }

    // Takes in one value-page answer ("aaw0" + group, index, flag, value and time stamp).
    bool takePage(const QByteArray& page, bool forceValid = false)
    {
        record.answerText = QByteArray("05w0") + page;
        tValuePage decoded;
        if (!decodeValuePage(record, decoded))
            return false;
        storeValuePage(context, record, decoded, forceValid);
        return true;
    }

    FakeFieldbusContext context;
    tZentrifugendaten record;
};
