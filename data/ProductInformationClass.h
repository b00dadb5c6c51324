#pragma once

#include "data/LimitsInformationClass.h"
#include "data/RecordArrays.h"
#include "data/SettingsInformationClass.h"
#include "data/SetupInformationClass.h"
#include "data/VersionedRecordClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// A product (processing program) with its setup, its program steps and its tolerance
// limits.  It always owns at least one step, except for the moment after clearSettings.
class TProductInformation : public TVersionedRecord
{
public:
    // The colour value that means "no colour set".
    static constexpr qint64 noColor = 0xFFFFFF;

    qint64 ID = 0;
    QString BARCODE;
    QString SCREEN_NAME;
    QString DESCRIPTION;
    // 24-bit red, green, blue value, red in the high byte.
    qint64 COLOR_CODE = noColor;
    qint64 SETUP_ID = 0;
    // ID of the first step.
    qint64 SETTINGS_ID = 0;
    qint64 LIMITS_ID = 0;
    QString FINGERPRINT;

    TProductInformation();
    TProductInformation(const TProductInformation&) = delete;
    TProductInformation& operator=(const TProductInformation&) = delete;
    ~TProductInformation() = default;

    TSetupInformation& getSetup() { return setup; }
    const TSetupInformation& getSetup() const { return setup; }
    TLimitsInformation& getLimits() { return limits; }
    const TLimitsInformation& getLimits() const { return limits; }

    int getSettingsCount() const { return int(settings.size()); }
    // Nil outside 0 .. count - 1.
    TSettingsInformation* getSettings(int index) { return recordAt(settings, index); }
    const TSettingsInformation* getSettings(int index) const { return recordAt(settings, index); }
    // The product keeps clones; the caller keeps its step.
    void addSettings(const TSettingsInformation& step);
    // Nothing happens unless the index is below the count.
    void insertSettings(int index, const TSettingsInformation& step);
    void deleteSettings(int index);
    void clearSettings() { settings.clear(); }

    void clear();
    // Deep: the setup, the limits and clones of every step.
    void assign(const TProductInformation& other);
    std::unique_ptr<TProductInformation> clone() const;

    // Called on an edited product with its stored version: besides comparing, it sets to
    // 0 the reference of each part (setup, steps, limits) that must be stored anew.  A
    // product whose part ids are already 0 is never equal.
    bool isEqual(const TProductInformation& other);
    // Clears the list first; true when it stays empty.
    bool getChanges(const TProductInformation& other, QStringList& list) const;
    // The product row only: its setup, steps and limits carry fingerprints of their own.
    // Without the fields of the `absent` columns, as a file that lacked them was signed.
    void writeFingerprintData(QByteArray& stream, const TColumnNames& absent = {}) const;

private:
    bool hasEqualSettings(const TProductInformation& other) const;
    bool isIndexInSettings(int index) const { return index >= 0 && index < getSettingsCount(); }

    TSetupInformation setup;
    TSettingsDataArray settings;
    TLimitsInformation limits;
};

using TProductsDataArray = TOwnedRecords<TProductInformation>;
