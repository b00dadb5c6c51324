/*
 * Turns one centrifuge record into what a bus device window shows: label texts keyed by object
 * name, the error and status lines, the run message and remaining time, the progress bar split and
 * positions, the title, and which buttons appear. The display-text builders start from the model's
 * placeholder map, which names every value label. So a label the record does not fill gets its
 * placeholder again on each refresh instead of keeping old text. valueState chooses between LOST,
 * switched off and shown values before any model helper runs. The status line and the run display
 * split the cycle steps: steps accelerating to stopped without a device error go to the run
 * display, and the others go to the status table.
 */
#include "ui/main/BusDeviceDisplayClass.h"

#include "comm/FieldbusRunSteps.h"
#include "comm/LegacyDataProcessing.h"
#include "comm/Net_util.h"
#include "platform/DayCountDateTime.h"

#include <algorithm>
#include <array>

namespace {

// Placeholders stay in a label while a device is off, while its lid is open (temperatures) and for
// fields the record leaves out; each stands in for a number of the same width.
const QString speedPlaceholder = QStringLiteral("----");
const QString timePlaceholder = QStringLiteral("--:--");
const QString temperaturePlaceholder = QStringLiteral("--");
const QString acePlaceholder = QStringLiteral("-.--e--");
const QString holdText = QStringLiteral("hold");

QString number(qint64 value)
{
    return QString::number(value);
}

// Run times and delays by the unit the model counts them in.
QString secondsText(qint32 seconds)
{
    // formatDateTime takes a count of days, so seconds are divided by 86400; for example 90 s is
    // 90/86400 of a day, which "nn:ss" shows as 01:30.
    return formatDateTime(u"nn:ss", seconds / 86400.0);
}

QString minutesText(qint32 minutes)
{
    // Same day fraction for minutes: 90 minutes is 90/1440 of a day, shown as 01:30 by "hh:nn".
    return formatDateTime(u"hh:nn", minutes / 1440.0);
}

QString radiusText(quint16 tenths)
{
    // The model sends the radius in tenths; 1234 is shown as "123.4".
    return QString::asprintf("%3.1f", tenths / 10.0);
}

bool lidOpen(const tZentrifugendaten& record)
{
    return record.status.lidOpen;
}

bool setByRcf(const tZentrifugendaten& record)
{
    // Decides whether the panel's first tile shows RCF instead of speed, and which header it gets.
    return productStep(record).isRcfValueActive();
}

// "LOST", a device that is off, and otherwise the values.
enum class TValueState
{
    Lost,
    Off,
    Shown
};

// Lost is tested first, so a lost device shows LOST even if its last record still says switched
// off.
TValueState valueState(const tZentrifugendaten& record)
{
    if (isDeviceLost(record))
        return TValueState::Lost;
    return record.cycleStep == CycleStep::switchedOff ? TValueState::Off : TValueState::Shown;
}

// The first value: "OPEN", "DELAY" (not on the Velocor K2 family) or the number.
QString firstValue(TBusDeviceModel model, const tZentrifugendaten& record, quint16 value)
{
    // An open lid outranks DELAY and the number.
    if (lidOpen(record))
        return QStringLiteral("OPEN");
    // DELAY needs a running start delay with the start key LED off; VK2 records never show it,
    // whatever their delay.
    if (model != TBusDeviceModel::VK2 && record.istwerte.startDelay != 0 && !record.status.startKeyLed)
        return QStringLiteral("DELAY");
    return number(value);
}

void setTemperature(TDisplayTexts& texts, const QString& label, const tZentrifugendaten& record, qint32 value)
{
    // With the lid open nothing is written, so the label keeps the placeholder "--" from the map
    // it started with.
    if (!lidOpen(record))
        texts[label] = number(value);
}

void addPanelValues(TBusDeviceModel model, const tZentrifugendaten& record, TDisplayTexts& texts)
{
    const tIstwerte& actual = record.istwerte;
    // VK4 always shows speed here; the other models switch to RCF when the product step is set by
    // RCF, matching the header that addPanelHeaders chooses.
    const quint16 speedOrRcf = model != TBusDeviceModel::VK4 && setByRcf(record) ? actual.rcf : actual.speed;
    texts[QStringLiteral("Wert1Value")] = firstValue(model, record, speedOrRcf);
    QString runTime;
    switch (model) {
    case TBusDeviceModel::TarvexS:
        // Tarvex S shows the ACE value while timing by ACE, "hold" in hold mode, and otherwise the
        // seconds; VK4 counts in minutes and VK2 in seconds.
        if (record.status.aceTiming)
            runTime = aceValueToText(actual.ace);
        else
            runTime = record.status.holdMode ? holdText : secondsText(actual.centrifugationTime);
        break;
    case TBusDeviceModel::VK4:
        runTime = minutesText(actual.centrifugationTime);
        break;
    case TBusDeviceModel::VK2:
        runTime = secondsText(actual.centrifugationTime);
        break;
    }
    texts[QStringLiteral("Wert2Value")] = runTime;
    setTemperature(texts, QStringLiteral("Wert3Value"), record, actual.temperature);
}

void addPanelHeaders(TBusDeviceModel model, const tZentrifugendaten& record, TDisplayTexts& texts)
{
    // VK4 keeps the captions the panel constructor gave its headers, because no header key reaches
    // the map.
    if (model == TBusDeviceModel::VK4)
        return;
    // Headers are set before the value state is checked, so they follow the record even while the
    // device is lost or off.
    texts[QStringLiteral("Wert1Header")] =
        setByRcf(record) ? QStringLiteral("RZB Wert") : QStringLiteral("Drehzahl");
    if (model == TBusDeviceModel::TarvexS)
        texts[QStringLiteral("Wert2Header")] =
            record.status.aceTiming ? QStringLiteral("ACE Wert") : QStringLiteral("Laufzeit");
}

// Tiles 1 to 4 are alike in every detail window: speed, run time, temperature and RCF.
void addCommonDetailValues(TBusDeviceModel model, const tZentrifugendaten& record, TDisplayTexts& texts)
{
    const tIstwerte& actual = record.istwerte;
    const tSollwerte& set = record.sollwerte;
    // The detail window always shows speed here, even when the step is set by RCF; the RCF goes to
    // tile 4.
    texts[QStringLiteral("Wert1Value")] = firstValue(model, record, actual.speed);
    texts[QStringLiteral("Wert1Setvalue")] = number(set.speed);
    setTemperature(texts, QStringLiteral("Wert3Value"), record, actual.temperature);
    texts[QStringLiteral("Wert3Setvalue")] = number(set.temperature);
    texts[QStringLiteral("Wert4Setvalue")] = number(set.rcf);
    // Only VK4 fills the run-time set value here, with a set time of 0 shown as "hold"; the other
    // models leave it to their own helpers.
    if (model == TBusDeviceModel::VK4) {
        texts[QStringLiteral("Wert2Value")] = minutesText(actual.centrifugationTime);
        texts[QStringLiteral("Wert2Setvalue")] =
            set.centrifugationTime == 0 ? holdText : minutesText(set.centrifugationTime);
    } else {
        texts[QStringLiteral("Wert2Value")] = secondsText(actual.centrifugationTime);
    }
}

// While timing by ACE the time set value keeps "--:--" and the ACE set value is shown instead; the
// actual ACE is always shown. Profiles that are not allowed keep "--", and a brake-off speed of 0
// keeps "----".
void addTarvexSDetailValues(const tZentrifugendaten& record, TDisplayTexts& texts)
{
    const tIstwerte& actual = record.istwerte;
    const tSollwerte& set = record.sollwerte;
    const tStatusFlags& status = record.status;
    if (!status.aceTiming)
        texts[QStringLiteral("Wert2Setvalue")] =
            status.holdMode ? holdText : secondsText(set.centrifugationTime);
    texts[QStringLiteral("Wert4Value")] = number(actual.rcf);
    texts[QStringLiteral("Wert5Value")] = aceValueToText(actual.ace);
    if (status.aceTiming)
        texts[QStringLiteral("Wert5Setvalue")] = aceValueToText(set.ace);
    if (status.accelerationProfileAllowed)
        texts[QStringLiteral("SlowStartValue")] = number(set.accelerationProfile);
    if (status.brakingProfileAllowed)
        texts[QStringLiteral("SlowStopValue")] = number(set.brakingProfile);
    texts[QStringLiteral("RotornameValue")] = set.rotorAndBucketName;
    if (set.brakeOffSpeed != 0)
        texts[QStringLiteral("BremsabschaltungValue")] = number(set.brakeOffSpeed);
}

// The start delays are shown only when they are not 0, so an unused delay keeps "--:--"; the delta
// temperature follows the lid like the temperature.
void addVK4DetailValues(const tZentrifugendaten& record, TDisplayTexts& texts)
{
    const tIstwerte& actual = record.istwerte;
    const tSollwerte& set = record.sollwerte;
    texts[QStringLiteral("Wert4Value")] = number(actual.rcf);
    if (actual.startDelay != 0)
        texts[QStringLiteral("Wert5Value")] = minutesText(actual.startDelay);
    if (set.startDelay != 0)
        texts[QStringLiteral("Wert5Setvalue")] = minutesText(set.startDelay);
    setTemperature(texts, QStringLiteral("Wert6Value"), record, actual.deltaTemperature);
    texts[QStringLiteral("Wert6Setvalue")] = number(set.deltaTemperature);
    texts[QStringLiteral("AccValue")] = number(actual.accelerationProfile);
    texts[QStringLiteral("DecValue")] = number(actual.brakingProfile);
    texts[QStringLiteral("BechercodeValue")] = number(set.bucketIdentification);
    texts[QStringLiteral("RotorradiusValue")] = radiusText(set.rotorRadius);
}

// Until the device reports a rotor identification, RCF, rotor number, bucket code and radius keep
// their placeholders; an empty name, a bucket code of 0 or a radius of 0 also keep theirs. This
// model takes the radius from the actual values, VK4 from the set values.
void addVK2DetailValues(const tZentrifugendaten& record, TDisplayTexts& texts)
{
    const tIstwerte& actual = record.istwerte;
    const tSollwerte& set = record.sollwerte;
    const bool rotorIdentified = actual.rotorIdentification != 0;
    texts[QStringLiteral("Wert2Setvalue")] =
        set.centrifugationTime == 0 ? holdText : secondsText(set.centrifugationTime);
    if (rotorIdentified)
        texts[QStringLiteral("Wert4Value")] = number(actual.rcf);
    texts[QStringLiteral("Wert5Value")] = number(actual.accelerationProfile);
    texts[QStringLiteral("Wert5Setvalue")] = number(set.accelerationProfile);
    texts[QStringLiteral("Wert6Value")] = number(actual.brakingProfile);
    texts[QStringLiteral("Wert6Setvalue")] = number(set.brakingProfile);
    if (!rotorIdentified)
        return;
    if (!set.rotorAndBucketName.isEmpty())
        texts[QStringLiteral("RotornummerValue")] = set.rotorAndBucketName;
    if (set.bucketIdentification != 0)
        texts[QStringLiteral("BechercodeValue")] = number(set.bucketIdentification);
    if (actual.rotorRadius != 0)
        texts[QStringLiteral("RotorradiusValue")] = radiusText(actual.rotorRadius);
}

// One row per cycle step: a short panel text and a long detail text.
struct TStepTexts
{
    qint32 step;
    const char16_t* panel;
    const char16_t* detail;
};

// The count must equal the rows given. Steps with no row, such as 4, 12 and 13, get an empty
// status text.
constexpr std::array<TStepTexts, 18> stepTexts{{
    {0, u"Zentrifuge aus", u"Zentrifuge ausgeschaltet"},
    {1, u"Anwenderkennung Beladen", u"Einlesen der Anwenderkennung für das Beladen"},
    {2, u"Produktkennung", u"Einlesen der Produktkennung"},
    {3, u"Blutbeutelbarcodes", u"Einlesen der Blutbeutelbarcodes"},
    {5, u"Einlesen abgeschlossen", u"Einlesen der Prozessdaten abgeschlossen"},
    {6, u"Lauf bereit", u"Zentrifuge für Lauf vorbereitet"},
    {11, u"Keine Dokumentation", u"Keine Dokumentation der Zentrifugation"},
    {14, u"Barcode ABBR erwartet", u"Einlesen des Barcodes ABBR erwartet"},
    {15, u"Barcode ENDE erwartet", u"Einlesen des Barcodes ENDE erwartet"},
    {16, u"Anwenderkennung Entladen", u"Einlesen der Anwenderkennung für das Entladen"},
    {17, u"Laufstatusbarcode", u"Einlesen des Laufstatus am Laufende"},
    {18, u"Beutelstatusbarcode", u"Einlesen des Beutelstatus am Laufende"},
    {19, u"Zentrifuge gesperrt", u"Zentrifuge für die Nutzung gesperrt"},
    {20, u"QC Run vorbereitet", u"QC Run vorbereitet"},
    {21, u"Bereit für QC Run", u"Bereit für QC Run"},
    {22, u"QC Run aktiv", u"QC Run aktiv"},
    {23, u"QC Run abgeschlossen", u"QC Run abgeschlossen"},
    {24, u"Blutbeutel ungültig", u"Eingelesener Blutbeutel nicht erlaubt"},
}};

// The run messages of steps 7 to 10.
QString runMessage(qint32 step, const std::array<const char16_t*, 4>& texts)
{
    // Outside the run range the message is empty. Inside it, step minus accelerating picks the
    // text, so accelerating gives texts[0] and stopped gives texts[3]; this relies on the four run
    // steps being consecutive.
    if (step < CycleStep::accelerating || step > CycleStep::stopped)
        return {};
    return QString::fromUtf16(texts[std::size_t(step - CycleStep::accelerating)]);
}

int rounded(double value)
{
    // Halves go to the even neighbour: 25.5 gives 26 and 24.5 gives 24.
    return int(roundHalfEven(value));
}

// What names a device by the configured style: serial number, name or bus address.
std::optional<QString> deviceName(const tZentrifugendaten& record, qint32 deviceNameStyle)
{
    // For any style other than 0 to 2 there is no name, so deviceWindowTitle changes no title and
    // deviceMatchesSelection finds no match.
    switch (deviceNameStyle) {
    case 0:
        return record.serialNumber;
    case 1:
        return record.description;
    case 2:
        return number(record.busAddress);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<TBusDeviceModel> busDeviceModelOf(const QString& deviceConfigurationName)
{
    // Exact, case-sensitive comparison of the whole configuration name.
    if (deviceConfigurationName == u"Velocor K2/Tarvex M")
        return TBusDeviceModel::VK2;
    if (deviceConfigurationName == u"Velocor K4/Velocor K7")
        return TBusDeviceModel::VK4;
    if (deviceConfigurationName == u"Tarvex S/Tarvex L")
        return TBusDeviceModel::TarvexS;
    return std::nullopt;
}

// The same three labels for every model, so the model parameter is unused.
TDisplayTexts panelPlaceholders(TBusDeviceModel)
{
    return {{QStringLiteral("Wert1Value"), speedPlaceholder},
            {QStringLiteral("Wert2Value"), timePlaceholder},
            {QStringLiteral("Wert3Value"), temperaturePlaceholder}};
}

TDisplayTexts detailPlaceholders(TBusDeviceModel model)
{
    // The four tiles every detail window has, then the model's own labels; keys with no label in
    // the window are skipped when the texts are applied.
    TDisplayTexts texts{{QStringLiteral("Wert1Value"), speedPlaceholder},
                        {QStringLiteral("Wert1Setvalue"), speedPlaceholder},
                        {QStringLiteral("Wert2Value"), timePlaceholder},
                        {QStringLiteral("Wert2Setvalue"), timePlaceholder},
                        {QStringLiteral("Wert3Value"), temperaturePlaceholder},
                        {QStringLiteral("Wert3Setvalue"), temperaturePlaceholder},
                        {QStringLiteral("Wert4Value"), speedPlaceholder},
                        {QStringLiteral("Wert4Setvalue"), speedPlaceholder}};
    const QString profile = QStringLiteral("-");
    const QString code = QStringLiteral("----");
    switch (model) {
    case TBusDeviceModel::TarvexS:
        texts.insert({{QStringLiteral("Wert5Value"), acePlaceholder},
                      {QStringLiteral("Wert5Setvalue"), acePlaceholder},
                      {QStringLiteral("SlowStartValue"), QStringLiteral("--")},
                      {QStringLiteral("SlowStopValue"), QStringLiteral("--")},
                      {QStringLiteral("RotornameValue"), QStringLiteral("-----")},
                      {QStringLiteral("BremsabschaltungValue"), QStringLiteral("----")}});
        break;
    case TBusDeviceModel::VK4:
        texts.insert({{QStringLiteral("Wert5Value"), timePlaceholder},
                      {QStringLiteral("Wert5Setvalue"), timePlaceholder},
                      {QStringLiteral("Wert6Value"), temperaturePlaceholder},
                      {QStringLiteral("Wert6Setvalue"), temperaturePlaceholder},
                      {QStringLiteral("AccValue"), profile},
                      {QStringLiteral("DecValue"), profile},
                      {QStringLiteral("BechercodeValue"), code},
                      {QStringLiteral("RotorradiusValue"), QStringLiteral("---")}});
        break;
    case TBusDeviceModel::VK2:
        texts.insert({{QStringLiteral("Wert5Value"), profile},
                      {QStringLiteral("Wert5Setvalue"), profile},
                      {QStringLiteral("Wert6Value"), profile},
                      {QStringLiteral("Wert6Setvalue"), profile},
                      {QStringLiteral("RotornummerValue"), code},
                      {QStringLiteral("BechercodeValue"), code},
                      {QStringLiteral("RotorradiusValue"), QStringLiteral("---")}});
        break;
    }
    return texts;
}

bool isDeviceLost(const tZentrifugendaten& record)
{
    return record.lost || record.lostSince != 0;
}

TDisplayTexts panelDisplayTexts(TBusDeviceModel model, const tZentrifugendaten& record)
{
    // A lost device gets LOST only on the first value; the others keep their placeholders, as they
    // do for a device that is off.
    TDisplayTexts texts = panelPlaceholders(model);
    addPanelHeaders(model, record, texts);
    switch (valueState(record)) {
    case TValueState::Lost:
        texts[QStringLiteral("Wert1Value")] = QStringLiteral("LOST");
        break;
    case TValueState::Off:
        break;
    case TValueState::Shown:
        addPanelValues(model, record, texts);
        break;
    }
    return texts;
}

TDisplayTexts detailDisplayTexts(TBusDeviceModel model, const tZentrifugendaten& record)
{
    TDisplayTexts texts = detailPlaceholders(model);
    // Lost and switched-off devices return before any helper runs; the common tiles go in before
    // the model's, which add to them or fill set values they left out.
    switch (valueState(record)) {
    case TValueState::Lost:
        texts[QStringLiteral("Wert1Value")] = QStringLiteral("LOST");
        return texts;
    case TValueState::Off:
        return texts;
    case TValueState::Shown:
        break;
    }
    addCommonDetailValues(model, record, texts);
    switch (model) {
    case TBusDeviceModel::TarvexS:
        addTarvexSDetailValues(record, texts);
        break;
    case TBusDeviceModel::VK4:
        addVK4DetailValues(record, texts);
        break;
    case TBusDeviceModel::VK2:
        addVK2DetailValues(record, texts);
        break;
    }
    return texts;
}

QString deviceErrorText(const tZentrifugendaten& record, bool detail)
{
    const tStatusFlags& status = record.status;
    // A device error with none of the five flags set gives an empty text, and the window then
    // hides the error line.
    if (!status.deviceError)
        return {};
    // Tested in this order, so the last flag that is set names the error.
    const std::array<std::pair<bool, std::array<const char16_t*, 2>>, 5> errors{{
        {status.lidLockError, {u"Fehler Deckelverschluß", u"Fehler Deckelverschluss aufgetreten"}},
        {status.imbalance, {u"Unwuchtfehler", u"Unwuchtfehler aufgetreten"}},
        {status.setSpeedAboveMaximum, {u"Programmfehler", u"Programmfehler aufgetreten"}},
        {status.overTemperature, {u"Geräteübertemperatur", u"Fehler Geräteübertemperatur aufgetreten"}},
        {status.systemCheckError, {u"Systemcheck Fehler", u"Systemcheck Fehlermeldung aufgetreten"}},
    }};
    QString text;
    for (const auto& [set, texts] : errors) {
        if (set)
            text = QString::fromUtf16(texts[detail ? 1 : 0]);
    }
    return text;
}

std::optional<QString> deviceStatusText(const tZentrifugendaten& record, bool detail)
{
    // The same test as isRunDisplayed: while the run display is up the status line is hidden.
    // nullopt hides the line; an empty text keeps it visible with its last text.
    if (record.status.deviceError ||
        (record.cycleStep >= CycleStep::accelerating && record.cycleStep <= CycleStep::stopped))
        return std::nullopt;
    const auto found = std::find_if(stepTexts.begin(), stepTexts.end(),
                                    [&](const TStepTexts& row) { return row.step == record.cycleStep; });
    if (found == stepTexts.end())
        return QString();
    return QString::fromUtf16(detail ? found->detail : found->panel);
}

bool isRunDisplayed(const tZentrifugendaten& record)
{
    return !record.status.deviceError && record.cycleStep >= CycleStep::accelerating &&
           record.cycleStep <= CycleStep::stopped;
}

QString panelRunMessage(qint32 step)
{
    return runMessage(step, {u"Beschleunigung", u"Enddrehzahl erreicht", u"Bremsphase", u"Lauf Ende"});
}

QString detailRunMessage(qint32 step)
{
    return runMessage(step, {u"Zentrifuge beschleunigt", u"Zentrifuge läuft auf Enddrehzahl",
                             u"Zentrifuge bremst", u"Lauf abgeschlossen"});
}

QString remainingTimeText(qint32 seconds)
{
    // Negative remaining times are clamped to 0; 3725 s gives 01:02:05.
    return formatDateTime(u"hh:nn:ss", std::max(0, seconds) / 86400.0);
}

QString unknownRemainingTimeText()
{
    return QStringLiteral("--:--:--");
}

TProgressBarSplit progressBarSplit(const tZentrifugendaten& record)
{
    TProgressBarSplit split;
    const tRunCheckData& checks = record.checks;
    // Without a hold end there are no bars and every field keeps its default.
    if (checks.holdEnd == 0)
        return split;
    const double width = TProgressBarSplit::totalWidth;
    split.bars = true;
    split.accelerationMax = record.sollwerte.speed;
    // With known acceleration and braking times the bars follow time. For example, hold end 600 s
    // and braking 120 s give 600/720·306 = 255 px. An expected acceleration of 60 s gives
    // 60/600·255 = 25.5, rounded to 26, then raised to 31. The cap of 275 always leaves 31 px for
    // braking, and the floor gives acceleration at least 31 px unless the hold ends sooner.
    if (checks.expectedAccelerationTime != 0 && checks.brakingTime != 0) {
        split.holdEnd =
            std::min(rounded(double(checks.holdEnd) / (checks.holdEnd + checks.brakingTime) * width), 275);
        split.accelerationEnd = std::min(
            std::max(rounded(double(checks.expectedAccelerationTime) / checks.holdEnd * split.holdEnd), 31),
            split.holdEnd);
        // In this mode the braking bar counts seconds of braking; in the other branch it counts
        // set speed down to 0.
        split.brakingMax = checks.brakingTime;
        split.remainingTimeMode = true;
    } else {
        // Four fifths of the width go to acceleration and braking by the set profiles, a fifth
        // to the hold; without set profiles the share is 0 and acceleration gets nothing.
        split.accelerationEnd = rounded(getAccelerationTimeShare(record) * 244.8);
        split.holdEnd = rounded(split.accelerationEnd + 61.2);
        split.brakingMax = record.sollwerte.speed;
    }
    return split;
}

TProgressBarPositions progressBarPositions(const TProgressBarSplit& split, const tZentrifugendaten& record,
                                           qint32 remainingSeconds, qint32 holdPercent)
{
    // Earlier bars are shown full once their phase is over. While braking, the braking bar shows
    // progress as seconds done (for example 120 − 30 remaining = 90) or as set speed minus current
    // speed. Steps outside the run give all zeros.
    switch (record.cycleStep) {
    case CycleStep::accelerating:
        return {record.istwerte.speed, 0, 0};
    case CycleStep::holding:
        return {split.accelerationMax, holdPercent, 0};
    case CycleStep::braking:
        return {split.accelerationMax, split.holdMax,
                split.remainingTimeMode ? split.brakingMax - remainingSeconds
                                        : split.brakingMax - record.istwerte.speed};
    case CycleStep::stopped:
        return {split.accelerationMax, split.holdMax, split.brakingMax};
    default:
        return {};
    }
}

std::optional<QString> deviceWindowTitle(const tZentrifugendaten& record, qint32 deviceNameStyle)
{
    static const char16_t* const captions[] = {u"Fabriknummer", u"Bezeichnung", u"Busadresse"};
    const std::optional<QString> name = deviceName(record, deviceNameStyle);
    if (!name)
        return std::nullopt;
    // The index is in range here, because deviceName returns a name only for styles 0 to 2.
    return QString::fromUtf16(captions[deviceNameStyle]) + QStringLiteral(": ") + *name;
}

bool deviceMatchesSelection(const tZentrifugendaten& record, qint32 deviceNameStyle, const QString& text)
{
    // An empty optional never equals the text, so an unknown style matches no entry.
    return deviceName(record, deviceNameStyle) == text;
}

bool isBagInputOffered(const tZentrifugendaten& record)
{
    return record.cycleStep == CycleStep::bags || record.cycleStep == CycleStep::runResult;
}

bool isReleaseOffered(const tZentrifugendaten& record)
{
    // Once Zentrifuge_entsperren has set checks.released, the button stays hidden for as long as
    // the device stays locked.
    return record.cycleStep == CycleStep::locked && !record.checks.released;
}
