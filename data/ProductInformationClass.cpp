/*
 * Implements a product's copying, comparison, change listing and fingerprint input. Every
 * operation walks the setup, the owned list of step clones and the limits alongside the product's
 * own fields.
 */
#include "data/ProductInformationClass.h"

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

#include <algorithm>

namespace {

// Upper-case hexadecimal with at least six digits, as the history windows show colours.
QString colorText(qint64 color)
{
    // For example 0xFF gives "0000FF" and noColor gives "FFFFFF"; wider values keep all their
    // digits.
    return QStringLiteral("%1").arg(quint64(color), 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TProductInformation::TProductInformation()
{
    // A new product starts with one cleared step, so getSettings(0) is valid right after
    // construction.
    settings.push_back(std::make_unique<TSettingsInformation>());
}

void TProductInformation::addSettings(const TSettingsInformation& step)
{
    appendClone(settings, step);
}

void TProductInformation::insertSettings(int index, const TSettingsInformation& step)
{
    // An index equal to the count is refused, so steps can only be appended with addSettings.
    if (isIndexInSettings(index))
        settings.insert(settings.begin() + index, step.clone());
}

void TProductInformation::deleteSettings(int index)
{
    if (isIndexInSettings(index))
        settings.erase(settings.begin() + index);
}

void TProductInformation::clear()
{
    ID = 0;
    BARCODE.clear();
    SCREEN_NAME.clear();
    DESCRIPTION.clear();
    COLOR_CODE = noColor;
    SETUP_ID = 0;
    SETTINGS_ID = 0;
    LIMITS_ID = 0;
    FINGERPRINT.clear();
    clearVersioning();
    setup.clear();
    limits.clear();
    // After clearSettings the list is empty, so a step is created before resize keeps only the
    // first one and clears it in place.
    if (settings.empty())
        settings.push_back(std::make_unique<TSettingsInformation>());
    settings.resize(1);
    settings.front()->clear();
}

void TProductInformation::assign(const TProductInformation& other)
{
    ID = other.ID;
    BARCODE = other.BARCODE;
    SCREEN_NAME = other.SCREEN_NAME;
    DESCRIPTION = other.DESCRIPTION;
    COLOR_CODE = other.COLOR_CODE;
    SETUP_ID = other.SETUP_ID;
    SETTINGS_ID = other.SETTINGS_ID;
    LIMITS_ID = other.LIMITS_ID;
    setup.assign(other.setup);
    limits.assign(other.limits);
    // The steps are deep-copied, so later edits to either product never reach the other's steps.
    assignClones(settings, other.settings);
    assignVersioning(other);
    FINGERPRINT = other.FINGERPRINT;
}

std::unique_ptr<TProductInformation> TProductInformation::clone() const
{
    auto copy = std::make_unique<TProductInformation>();
    copy->assign(*this);
    return copy;
}

bool TProductInformation::hasEqualSettings(const TProductInformation& other) const
{
    // The four-iterator form of std::equal gives false for different step counts before comparing
    // any step.
    return std::equal(settings.begin(), settings.end(), other.settings.begin(), other.settings.end(),
                      [](const auto& mine, const auto& theirs) { return mine->isEqual(*theirs); });
}

// Each part's check runs regardless of the others. A changed setup and changed limits both have
// their ids cleared in one call, while an unchanged step list keeps SETTINGS_ID.
bool TProductInformation::isEqual(const TProductInformation& other)
{
    const bool ownFieldsEqual = BARCODE == other.BARCODE && SCREEN_NAME == other.SCREEN_NAME &&
                                DESCRIPTION == other.DESCRIPTION && COLOR_CODE == other.COLOR_CODE;
    if (!setup.isEqual(other.setup))
        SETUP_ID = 0;
    if (!hasEqualSettings(other))
        SETTINGS_ID = 0;
    if (!limits.isEqual(other.limits))
        LIMITS_ID = 0;
    // An edited product that has only its barcode changed keeps all three ids but is still
    // unequal, so the row itself is written anew.
    return ownFieldsEqual && SETUP_ID != 0 && SETTINGS_ID != 0 && LIMITS_ID != 0;
}

bool TProductInformation::getChanges(const TProductInformation& other, QStringList& list) const
{
    list.clear();
    TChangeListWriter(list)
        .change("barcode", BARCODE, other.BARCODE)
        .change("screenName", SCREEN_NAME, other.SCREEN_NAME)
        .change("description", DESCRIPTION, other.DESCRIPTION)
        .change("colorCode", colorText(COLOR_CODE), colorText(other.COLOR_CODE));
    setup.getChanges(other.setup, list);
    TChangeListWriter(list).change("settingsCount", getSettingsCount(), other.getSettingsCount());
    // With 3 steps against 2, only steps 0 and 1 are compared field by field; the third shows only
    // in the settingsCount entry.
    const int commonSteps = std::min(getSettingsCount(), other.getSettingsCount());
    for (int index = 0; index < commonSteps; ++index)
        getSettings(index)->getChanges(*other.getSettings(index), list);
    limits.getChanges(other.limits, list);
    return list.isEmpty();
}

void TProductInformation::writeFingerprintData(QByteArray& stream, const TColumnNames& absent) const
{
    TFingerprintWriter writer(stream, absent);
    // The order of the writes is part of the fingerprint: changing it changes every product's
    // fingerprint.
    writer.write(COLOR_CODE).write(SETUP_ID).write(SETTINGS_ID).write(LIMITS_ID);
    writeAuditNumbers(writer);
    writer.write(BARCODE).write(SCREEN_NAME).write(DESCRIPTION);
    writeAuditTimes(writer);
}
