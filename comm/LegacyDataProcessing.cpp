/*
 * Decodes the answer texts of fieldbus centrifuges with the older protocol into their device
 * record and keeps the record's run errors, rotor check and profile flags up to date. A status
 * answer passes through decodeDeviceErrors, which must come first because decodeStatusFlags reads
 * the switchedOff and deviceError flags it sets. It then goes to updateLidState and
 * queueChangedValuePages, which append a value page request for each changed value. Each value
 * page answer goes through decodeValuePage and storeValuePage into the actual or set values.
 * Errors found along the way land in runErrorKinds through recordRunErrorKind, which rebuilds the
 * message list shown in the device windows.
 */
#include "comm/LegacyDataProcessing.h"

#include "comm/FieldbusRunSteps.h"
#include "comm/Net_util.h"
#include "platform/HexDigits.h"

#include <QStringView>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The number of polls in the hold after which the speed page is asked for even though the device
// reports the speed as unchanged; the counter stops at 0xFFFF, so it cannot wrap back below this.
constexpr quint16 holdPollsWithoutSpeedPage = 360;
// The speed's index in the actual value group, shared by storeActualValue and
// queueChangedValuePages so that a forced request lands in storeActualSpeed.
constexpr int speedPageIndex = 2;
// The last kind of the E-00 label run in labelRuns; a system check error number whose kind lies
// past it raises nothing.
constexpr int lastSystemCheckErrorKind = 49;

// Value-page positions in the answer text behind the flag digit, counted from 0.
constexpr int pageValuePosition = 7;
// Follows the value's four hex digits at 7..10, so the time stamp takes 11..14.
constexpr int pageTimeStampPosition = 11;

// Compared exactly, case included, with the device configuration's name by hasConfiguration.
const QString risingSpeedFilteredConfiguration = QStringLiteral("Velocor K2/Tarvex M");
// Devices with this configuration get their set RCF computed from set speed and radius, and the
// device's own RCF page 9 is ignored.
const QString setRcfComputedConfiguration = QStringLiteral("Velocor K4/Velocor K7");

// Kinds without an entry here, such as 23 or 27, get the fallback text from getRunErrorText.
struct RunErrorText
{
    int kind;
    QStringView text;
};

// Not every kind in 0..53 has an entry, and 15 and 16 share one text; the table is searched
// linearly by kind, so its order does not matter.
constexpr RunErrorText runErrorTexts[] = {
    {0, u"Zeitüberschreitung Phase 1"},
    {1, u"Temperaturfehler Phase 1"},
    {2, u"Drehzahlfehler"},
    {3, u"Temperaturfehler Phase 2"},
    {4, u"Zeitüberschreitung Phase 3"},
    {5, u"Temperaturfehler Phase 3"},
    {6, u"Laufzeitfehler"},
    {7, u"Sollwerte ungültig"},
    {8, u"Keine Zentrifugation"},
    {9, u"Zentrifuge während der Aufzeichnung ausgeschaltet"},
    {10, u"Zentrifuge für Produkt nicht zugelassen"},
    {11, u"Rotor/Becher für Produkt nicht zugelassen"},
    {12, u"Busstop während Aufzeichnung"},
    {13, u"Temperaturfehler PreTemp"},
    {14, u"Zentrifugenreset während Aufzeichnung"},
    {15, u"Bedienereingriff <Stop>"},
    {16, u"Bedienereingriff <Stop>"},
    {17, u"Bedienereingriff <Lauf Neustart>"},
    {18, u"Für das Beschleunigungsprofil sind keine Daten hinterlegt."},
    {19, u"Für das Bremsprofil sind keine Daten hinterlegt."},
    {20, u"Undokumentierter Zentrifugationslauf"},
    {21, u"Abgebrochener Vorgang"},
    {22, u"Motor läuft nicht an"},
    {24, u"Ungültiger Zustand in der Zentrifugensteuerung"},
    {25, u"Drehzahlmessung des Antriebsmotors gestört"},
    {26, u"Temperaturmessung der Zentrifuge gestört"},
    {28, u"Datenverbindung Tastenfeld gestört"},
    {30, u"Überspannung im Frequenzumrichter aufgetreten"},
    {32, u"Datenspeicher für Geräteparameter nicht initialisiert"},
    {34, u"Temperaturmessung der Zentrifuge gestört"},
    {37, u"Datenspeicher für Rotordaten enthält ungültige Daten"},
    {39, u"Fehler bei Deckelschloss Ver- oder Entriegelung"},
    {41, u"Falsche Kennung für gekühlte/ungekühlte Zentrifuge"},
    {44, u"Parameterspeicher und Prozessor passen nicht zusammen"},
    {45, u"Hauptschütz nach Hardwarefehler abgefallen"},
    {46, u"Datenspeicher mit Profildaten ist nicht ansprechbar"},
    {50, u"Fehler Deckelverschluss"},
    {51, u"Rotorunwucht festgestellt"},
    {52, u"Solldrehzahl über erlaubter Rotordrehzahl"},
    {53, u"Übertemperatur im Kessel festgestellt"},
};

// The labels count in runs: F-10.. for the run checks, F-01.. for operator stops, F-50..
// for missing profiles, E-00.. for the device's system check errors, E-51.. for the
// device errors of status word 2.
struct LabelRun
{
    // Both bounds are inclusive, and each kind is numbered from firstNumber by its distance from
    // firstKind.
    int firstKind;
    int lastKind;
    char letter;
    int firstNumber;
};

// Example: kind 17 falls in {15, 17, 'F', 1}, giving 1 + 17 - 15 = 3, shown as "F-03". Kind 22
// gives "E-00", kind 50 gives "E-51" and kind 5 gives "F-15".
constexpr LabelRun labelRuns[] = {
    {0, 14, 'F', 10}, {15, 17, 'F', 1}, {18, 21, 'F', 50}, {22, 49, 'E', 0}, {50, 53, 'E', 51},
};

// The first run that contains the kind builds the label, and %02d pads to two digits.
QString runErrorLabel(int kind)
{
    for (const LabelRun& run : labelRuns) {
        if (kind >= run.firstKind && kind <= run.lastKind)
            return QString::asprintf("%c-%02d", run.letter, run.firstNumber + kind - run.firstKind);
    }
    // A kind outside every run, such as 54, gets an empty label.
    return {};
}

// Guards every index into record.runErrorKinds.
bool isRunErrorKind(int kind)
{
    return kind >= 0 && kind < runErrorKindCount;
}

// The configured lock events name these positions; the lid lock error and the imbalance
// stand at each other's place.
int lockFlagPosition(int kind)
{
    // Positions count from firstDeviceError, so the other device kinds map to kind minus that
    // offset, and only these two trade places.
    if (kind == RunErrorKind::lidLockError)
        return RunErrorKind::imbalance - RunErrorKind::firstDeviceError;
    if (kind == RunErrorKind::imbalance)
        return RunErrorKind::lidLockError - RunErrorKind::firstDeviceError;
    return kind - RunErrorKind::firstDeviceError;
}

// Reads four hex digits with the first one most significant, so "1A2F" gives 0x1A2F. The text must
// hold all four from position; on a short text or a non-hex digit it returns false and leaves word
// untouched.
bool readHexWord(const QByteArray& text, int position, quint16& word)
{
    if (position < 0 || position + 4 > text.size())
        return false;
    quint16 result = 0;
    for (int i = position; i < position + 4; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            return false;
        // Each digit shifts the earlier ones up by four bits, and four digits fill exactly the 16
        // bits.
        result = quint16(result << 4 | digit);
    }
    word = result;
    return true;
}

// The base narrows the hex digit: base 10 refuses A..F, so a group or flag of "A" fails while an
// index of "A" reads as 10. On failure digit is left untouched.
bool readDigit(const QByteArray& text, int position, int base, quint8& digit)
{
    const int value = hexDigitValue(text[position]);
    if (value < 0 || value >= base)
        return false;
    digit = quint8(value);
    return true;
}

// The list stays sorted as the device windows show it; a line already present is not
// added again.
void addSortedUnique(QStringList& list, const QString& line)
{
    // Case-insensitive, so two lines that differ only in case count as one.
    const auto lessThan = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    };
    // lower_bound needs the list already sorted by this same order; rebuildMessageList clears it
    // before adding, which keeps that true.
    const auto place = std::lower_bound(list.begin(), list.end(), line, lessThan);
    if (place != list.end() && QString::compare(*place, line, Qt::CaseInsensitive) == 0)
        return;
    list.insert(place, line);
}

bool hasConfiguration(const tZentrifugendaten& record, const QString& name)
{
    return record.deviceConfig.NAME == name;
}

// Values that only compatible device software reports are 0 otherwise.
template <class T>
T extendedValue(const tZentrifugendaten& record, T value)
{
    // Incompatible software yields 0 whatever the page holds.
    return record.softwareCompatible ? value : T(0);
}

quint8 lowByte(quint16 value)
{
    return quint8(value & 0xFF);
}

qint32 signedLowByte(quint16 value)
{
    // The low byte is read as two's complement and the high byte is ignored: 0x00F6 gives -10.
    return qint8(lowByte(value));
}

// What the rotor check finds, and whether that settles it for the run; none while the
// database cannot give what the product's setup holds.
struct TRotorVerdict
{
    // The defaults mean "fits, but not settled", which is the verdict for a device with auto rotor
    // id and no product.
    quint8 result = rotorFits;
    bool settled = false;
};

// Without auto rotor id, only the bucket identifier is compared, and that settles the check. With
// auto rotor id, a reported rotor code is compared first: a mismatch settles "does not fit", a
// match goes on to the bucket when the setup names a bucket type, and no reported rotor stays
// unsettled as unknown. A database lookup that fails anywhere returns no verdict.
std::optional<TRotorVerdict> judgeRotorAndBucket(TFieldbusDataContext& context,
                                                 const tZentrifugendaten& record)
{
    const TProductInformation& product = *record.product;
    const TSetupInformation& setup = product.getSetup();
    // A differing bucket identifier means "does not fit" whatever whenFitting says; a failed
    // lookup of the setup's identifier means no verdict.
    const auto bucketVerdict = [&](quint8 whenFitting, bool settled) -> std::optional<TRotorVerdict> {
        const std::optional<qint32> identifier = context.getRotorIdentifier(setup);
        if (!identifier)
            return std::nullopt;
        const bool differs = *identifier != record.sollwerte.bucketIdentification;
        return TRotorVerdict{differs ? rotorDoesNotFit : whenFitting, settled};
    };
    // Product 0 has no setup to check, so the rotor fits.
    if (!record.deviceConfig.hasAutoRotorId())
        return product.ID == 0 ? TRotorVerdict{rotorFits, true} : bucketVerdict(rotorFits, true);
    if (product.ID == 0)
        return TRotorVerdict{rotorFits, false};
    // A rotor identification of 0 means the device reported no rotor.
    if (const quint16 rotor = record.istwerte.rotorIdentification; rotor != 0) {
        const std::optional<qint32> code = context.getRotorCode(setup.ROTORTYPE_ID);
        if (!code)
            return std::nullopt;
        if (*code != rotor)
            return TRotorVerdict{rotorDoesNotFit, true};
        return setup.BUCKETTYPE_ID == 0 ? TRotorVerdict{rotorFits, true} : bucketVerdict(rotorFits, true);
    }
    // Even with no rotor reported, a bucket mismatch still turns the verdict into "does not fit",
    // though unsettled.
    return setup.BUCKETTYPE_ID == 0 ? TRotorVerdict{rotorUnknown, false} : bucketVerdict(rotorUnknown, false);
}

// A name the database cannot give now leaves the one shown.
void lookUpRotorAndBucketName(TFieldbusDataContext& context, tZentrifugendaten& record)
{
    // A reported rotor identification takes precedence over the set bucket identification.
    std::optional<QString> name;
    if (record.istwerte.rotorIdentification != 0) {
        name = context.getRotorTypeNameByCode(record.istwerte.rotorIdentification);
    } else if (record.sollwerte.bucketIdentification != 0) {
        if (const std::optional<qint64> rotorType =
                context.getRotorTypeIdByIdentifier(record.sollwerte.bucketIdentification))
            name = context.getRotorTypeName(*rotorType);
    }
    if (name)
        record.sollwerte.rotorAndBucketName = *name;
}

void storeActualSpeed(tZentrifugendaten& record, const tValuePage& page)
{
    tIstwerte& actual = record.istwerte;
    // These models' rising speed is not taken while the set speed is above the rotor's maximum.
    if (hasConfiguration(record, risingSpeedFilteredConfiguration) && page.value > actual.speed &&
        record.status.setSpeedAboveMaximum)
        return;
    // Adds the device time elapsed since the last speed page. The 16-bit subtraction wraps, so a
    // previous stamp of 0xFFF0 and a new one of 0x0010 add 32.
    record.checks.deviceTimeSinceRunStart += quint16(page.timeStamp - actual.deviceTimeStamp);
    // A speed page arrived, so the hold's forced request starts counting again.
    record.holdPollCounter = 0;
    actual.speed = page.value;
    actual.deviceTimeStamp = page.timeStamp;
    // Recomputed from the new speed with the rotor radius held at this moment; page 11 may later
    // overwrite it.
    actual.rcf = computeRcf(record, actual.speed, actual.rotorRadius);
    actual.speedUpdated = true;
}

// The device sends its system check error number as two decimal digits in hexadecimal
// places.
void storeSystemCheckError(TFieldbusDataContext& context, tZentrifugendaten& record, const tValuePage& page)
{
    // Example: 0x0042 gives tens 4 and ones 2, so 42; 0x004A has ones of 10 and is ignored
    // entirely.
    const int tens = (page.value >> 4) & 0xF;
    const int ones = page.value & 0xF;
    if (tens > 9 || ones > 9)
        return;
    const int number = tens * 10 + ones;
    record.istwerte.systemCheckErrorNumber = quint8(number);
    // The number is stored even when the status flag is clear, and raised only while the flag is
    // set and the kind lies within the E-00 run.
    if (record.status.systemCheckError && RunErrorKind::firstDeviceError + number <= lastSystemCheckErrorKind)
        raiseSystemErrorKind(context, record, RunErrorKind::firstDeviceError + number);
}

void storeActualValue(TFieldbusDataContext& context, tZentrifugendaten& record, const tValuePage& page)
{
    tIstwerte& actual = record.istwerte;
    // Indices 13..15 of the actual group are ignored.
    switch (page.index) {
    case 0:
        actual.accelerationProfile = lowByte(page.value);
        break;
    case 1:
        actual.brakingProfile = lowByte(page.value);
        break;
    case speedPageIndex:
        storeActualSpeed(record, page);
        break;
    case 3:
        actual.rotorNumber = lowByte(page.value);
        break;
    case 4:
        actual.rotorRadius = page.value;
        break;
    case 5:
        actual.centrifugationTime = page.value;
        break;
    case 6:
        actual.startDelay = page.value;
        break;
    case 7:
        actual.temperature = signedLowByte(page.value);
        break;
    case 8:
        actual.deltaTemperature = signedLowByte(page.value);
        break;
    case 9:
        storeSystemCheckError(context, record, page);
        break;
    case 10:
        actual.rotorIdentification = page.value;
        // A rotor identification of 0 leaves the shown name unchanged.
        if (actual.rotorIdentification != 0)
            lookUpRotorAndBucketName(context, record);
        break;
    case 11:
        // This page's RCF replaces the one that storeActualSpeed computed.
        actual.rcf = extendedValue(record, page.value);
        break;
    case 12:
        actual.ace = extendedValue(record, page.packedValue());
        break;
    default:
        break;
    }
}

// Returns false for an index outside the set-value map.
bool storeSetValueOfIndex(TFieldbusDataContext& context, tZentrifugendaten& record, const tValuePage& page)
{
    tSollwerte& set = record.sollwerte;
    const bool setRcfComputed = hasConfiguration(record, setRcfComputedConfiguration);
    // Pages 2 and 4 each recompute the set RCF from the current pair, so whichever arrives last
    // completes it.
    switch (page.index) {
    case 0:
        set.accelerationProfile = lowByte(page.value);
        // Each change of a profile asks the limits again and may set profileFlagsPending.
        updateProfileFlags(context, record);
        return true;
    case 1:
        set.brakingProfile = lowByte(page.value);
        updateProfileFlags(context, record);
        return true;
    case 2:
        set.speed = page.value;
        if (setRcfComputed)
            set.rcf = computeRcf(record, set.speed, set.rotorRadius);
        return true;
    case 3:
        set.bucketIdentification = page.value;
        if (set.bucketIdentification != 0)
            lookUpRotorAndBucketName(context, record);
        return true;
    case 4:
        set.rotorRadius = page.value;
        if (setRcfComputed)
            set.rcf = computeRcf(record, set.speed, set.rotorRadius);
        return true;
    case 5:
        set.centrifugationTime = page.value;
        return true;
    case 6:
        set.startDelay = page.value;
        return true;
    case 7:
        set.temperature = signedLowByte(page.value);
        return true;
    case 8:
        set.deltaTemperature = signedLowByte(page.value);
        return true;
    case 9:
        if (!setRcfComputed)
            set.rcf = page.value;
        return true;
    case 10:
        set.overTemperatureLimit = extendedValue(record, page.value);
        return true;
    case 11:
        set.underTemperatureLimit = extendedValue(record, page.value);
        return true;
    case 12:
        set.ace = extendedValue(record, page.packedValue());
        return true;
    case 13:
        set.brakeOffSpeed = extendedValue(record, page.value);
        return true;
    case 14:
        set.page14Value = extendedValue(record, lowByte(page.value));
        return true;
    default:
        // An unknown index returns false, so storeValuePage leaves the valid flag as it was.
        return false;
    }
}

// Appends one request for each set bit, lowest index first.
void appendPageRequests(tZentrifugendaten& record, char group, const std::bitset<16>& changed)
{
    for (int index = 0; index < 16; ++index) {
        if (changed[std::size_t(index)])
            record.pageQueue.append(valuePageRequest(group, index));
    }
}

// The four words of a status answer.  The steps read the whole answer, so that one that
// is partly unreadable changes nothing at all.
struct StatusWords
{
    std::bitset<16> word2;
    std::bitset<16> word1;
    std::bitset<16> changedActualValues;
    std::bitset<16> changedSetValues;
};

// Stops at the first unreadable word; callers then discard the partly filled words and return
// false, so the record stays unchanged.
bool decodeStatusWords(const tZentrifugendaten& record, StatusWords& words)
{
    return decodeStatusWord(record, statusWord2Position, words.word2) &&
           decodeStatusWord(record, statusWord1Position, words.word1) &&
           decodeStatusWord(record, changedActualValuesPosition, words.changedActualValues) &&
           decodeStatusWord(record, changedSetValuesPosition, words.changedSetValues);
}

// The device windows show the expected times of the run in progress; a run that computes
// none (hold mode, a QC run) must not show those of the run before it.
void clearExpectedTimes(tRunCheckData& checks)
{
    // Resets only the expected times and ACE figures; the counters and flags of the run are
    // cleared by clearRunData.
    checks.expectedAccelerationTime = 0;
    checks.holdTime = 0;
    checks.holdEnd = 0;
    checks.brakingTime = 0;
    checks.aceDuringAcceleration = 0;
    checks.aceStillMissing = 0;
    checks.aceAtHoldStart = 0;
    checks.secondsAtHoldStart = 0;
}

} // namespace

// Reads the four hex digits at position of the answer text; on failure bits are left untouched.
bool decodeStatusWord(const tZentrifugendaten& record, int position, std::bitset<16>& bits)
{
    quint16 word = 0;
    if (!readHexWord(record.answerText.text(), position, word))
        return false;
    bits = std::bitset<16>(word);
    return true;
}

// Takes the device errors from status word 2, bits 8..12 and 14. The system check error is raised
// later by storeSystemCheckError, once its number arrives in value page 9.
bool decodeDeviceErrors(TFieldbusDataContext& context, tZentrifugendaten& record)
{
    StatusWords words;
    if (!decodeStatusWords(record, words))
        return false;
    const std::bitset<16>& word = words.word2;
    tStatusFlags& status = record.status;
    status.lidLockError = word[8];
    status.imbalance = word[9];
    status.systemCheckError = word[10];
    status.setSpeedAboveMaximum = word[11];
    status.overTemperature = word[12];
    status.switchedOff = word[14];
    // Aggregates the five error bits; standStill in decodeStatusFlags depends on it, which is why
    // this function must run first.
    status.deviceError = status.lidLockError || status.imbalance || status.systemCheckError ||
                         status.setSpeedAboveMaximum || status.overTemperature;
    const std::pair<bool, int> raised[] = {{status.lidLockError, RunErrorKind::lidLockError},
                                           {status.imbalance, RunErrorKind::imbalance},
                                           {status.setSpeedAboveMaximum, RunErrorKind::setSpeedAboveMaximum},
                                           {status.overTemperature, RunErrorKind::overTemperature}};
    // Raised again on every status answer while the bit is set; recordRunErrorKind keeps the entry
    // as it is unless the value's magnitude is not smaller.
    for (const auto& [flag, kind] : raised) {
        if (flag)
            raiseSystemErrorKind(context, record, kind);
    }
    return true;
}

bool decodeStatusFlags(tZentrifugendaten& record)
{
    StatusWords words;
    if (!decodeStatusWords(record, words))
        return false;
    const std::bitset<16>& word2 = words.word2;
    const std::bitset<16>& word1 = words.word1;
    tStatusFlags& status = record.status;
    const bool compatible = record.softwareCompatible;
    // With incompatible software, each of these word 2 flags is false.
    status.aceTiming = compatible && word2[0];
    status.holdMode = compatible && word2[1];
    status.status2Bit2 = compatible && word2[2];
    status.qcRun = compatible && word2[3];
    status.status2Bit4 = compatible && word2[4];
    status.underTemperatureMonitoring = compatible && word2[5];
    status.overTemperatureMonitoring = compatible && word2[6];

    // A switched-off device leaves its key LEDs and events undefined.
    const bool on = !status.switchedOff;
    const auto bit = [&](std::size_t n) { return on && word1[n]; };
    status.lidKeyLed = bit(0);
    status.quickStopKeyLed = bit(1);
    status.startKeyLed = bit(2);
    status.runActive = bit(3);
    status.keyLed4 = bit(4);
    status.keyLed5 = bit(5);
    // The reader lock, lid open, lid moved and start inhibited bits are taken even while the
    // device is switched off.
    status.readerLocked = word1[7];
    status.reset = bit(8);
    status.switchedOn = bit(9);
    status.ready = bit(10);
    status.lidOpen = word1[11];
    status.lidMoved = word1[12];
    status.startInhibited = word1[13];

    // The two bit patterns by which word 1 signals the end of the hold.
    status.holdEndA = !bit(0) && !bit(2) && bit(3) && !bit(4);
    status.holdEndB = !bit(0) && bit(2) && !bit(3) && !bit(4) && !bit(5);
    status.standStill = !bit(0) && !bit(1) && !bit(2) && !bit(3) && !bit(4) && !bit(5) && !bit(8) &&
                        bit(10) && !status.deviceError;
    return true;
}

// An unknown lid becomes open or closed only once the device is on and ready. A reset or
// switch-off makes it unknown again. A closed lid counts as open as soon as it has moved, even
// before lidOpen is set.
void updateLidState(tZentrifugendaten& record)
{
    const tStatusFlags& status = record.status;
    switch (record.lidState) {
    case LidState::Unknown:
        if (!status.switchedOff && status.ready)
            record.lidState = status.lidOpen ? LidState::Open : LidState::Closed;
        break;
    case LidState::Open:
        if (status.switchedOff || status.reset)
            record.lidState = LidState::Unknown;
        else if (!status.lidOpen)
            record.lidState = LidState::Closed;
        break;
    case LidState::Closed:
        if (status.switchedOff || status.reset)
            record.lidState = LidState::Unknown;
        else if (status.lidOpen || status.lidMoved)
            record.lidState = LidState::Open;
        break;
    }
}

bool queueChangedValuePages(tZentrifugendaten& record)
{
    StatusWords words;
    if (!decodeStatusWords(record, words))
        return false;
    std::bitset<16>& actual = words.changedActualValues;
    if (record.cycleStep == CycleStep::holding) {
        // The device reports a steady speed as unchanged; during the hold the speed is
        // still wanted now and then, and always once the run has ended.
        if (record.holdPollCounter < 0xFFFF)
            ++record.holdPollCounter;
        // Once the run is no longer active, the speed is asked on every poll of the hold.
        if (!record.status.runActive || record.holdPollCounter >= holdPollsWithoutSpeedPage)
            actual.set(speedPageIndex);
    }
    // Actual values are requested before set values, and each group in index order.
    appendPageRequests(record, '0', actual);
    appendPageRequests(record, '1', words.changedSetValues);
    return true;
}

// The index must lie in 0..15 because it selects a digit of the 16-character literal: group '1'
// with index 10 gives "aaW01A".
QByteArray valuePageRequest(char group, int index)
{
    return QByteArrayLiteral("aaW0") + group + "0123456789ABCDEF"[index];
}

// Decodes into a local copy, so page is changed only when every field reads: group and flag as
// decimal digits, index as a hex digit, and value and time stamp as hex words.
bool decodeValuePage(const tZentrifugendaten& record, tValuePage& page)
{
    const QByteArray& text = record.answerText.text();
    if (text.size() < valuePageAnswerLength)
        return false;
    tValuePage decoded;
    if (!readDigit(text, pageGroupPosition, 10, decoded.group) ||
        !readDigit(text, pageIndexPosition, 16, decoded.index) ||
        !readDigit(text, pageFlagPosition, 10, decoded.flag) ||
        !readHexWord(text, pageValuePosition, decoded.value) ||
        !readHexWord(text, pageTimeStampPosition, decoded.timeStamp))
        return false;
    page = decoded;
    return true;
}

void storeValuePage(TFieldbusDataContext& context, tZentrifugendaten& record, const tValuePage& page,
                    bool forceValid)
{
    // Pages of any group other than 0 or 1 are ignored.
    if (page.group == 0)
        storeActualValue(context, record, page);
    else if (page.group == 1 && storeSetValueOfIndex(context, record, page))
        record.sollwerte.valid = page.flag == 1 || forceValid;
}

// An out-of-range kind is ignored. Otherwise the active state is always updated, and the value and
// time are replaced only when the new value's magnitude is at least the kept one's. Example: a
// kept 5 and a new -3 keep 5, and the message list is rebuilt only if the active state changed.
void recordRunErrorKind(TFieldbusDataContext& context, tZentrifugendaten& record, int kind, qint32 value,
                        bool active, TDateTime time)
{
    if (!isRunErrorKind(kind))
        return;
    tRunErrorKind& entry = record.runErrorKinds[std::size_t(kind)];
    const bool stateChanged = entry.active != active;
    entry.active = active;
    // The largest deviation and its time are kept.
    if (std::llabs(value) < std::llabs(entry.value)) {
        if (stateChanged)
            rebuildMessageList(record);
        return;
    }
    entry.value = value;
    // A time of 0 stands for the start of the current poll cycle.
    entry.time = time != 0 ? time : context.getCycleStartTime();
    rebuildMessageList(record);
}

void raiseSystemErrorKind(TFieldbusDataContext& context, tZentrifugendaten& record, int kind)
{
    // Only device error kinds set a lock flag.
    if (kind < RunErrorKind::firstDeviceError || kind >= runErrorKindCount)
        return;
    record.checks.lockFlags[std::size_t(lockFlagPosition(kind))] = true;
    // Each device kind records the last system check error number as its value, whatever the kind.
    recordRunErrorKind(context, record, kind, record.istwerte.systemCheckErrorNumber, true, 0);
}

void rebuildMessageList(tZentrifugendaten& record)
{
    // Rebuilt from scratch, so a kind that is no longer active drops out; the lines begin with the
    // time, so the sort orders them by that text.
    record.messages.clear();
    for (int kind = 0; kind < runErrorKindCount; ++kind) {
        const tRunErrorKind& entry = record.runErrorKinds[std::size_t(kind)];
        if (entry.active)
            addSortedUnique(record.messages, QStringLiteral("%1  %2  %3")
                                                 .arg(formatDateTime(u"tt", entry.time), runErrorLabel(kind),
                                                      getRunErrorText(kind)));
    }
}

QString getRunErrorText(int kind)
{
    const auto* entry = std::find_if(std::begin(runErrorTexts), std::end(runErrorTexts),
                                     [kind](const RunErrorText& e) { return e.kind == kind; });
    // Kinds missing from runErrorTexts get this fallback text.
    if (entry == std::end(runErrorTexts))
        return QStringLiteral("Fehlertext konnte nicht ermittelt werden!");
    return entry->text.toString();
}

bool anyRunErrorKindActive(const tZentrifugendaten& record)
{
    return std::any_of(record.runErrorKinds.begin(), record.runErrorKinds.end(),
                       [](const tRunErrorKind& entry) { return entry.active; });
}

// Locking is only considered when it is configured after an error and the device is in monitoring
// mode. Lock flags match the configured lock events by position in a set, and limit flags match by
// position in a flag array.
bool isLockEventRaised(const tZentrifugendaten& record, const TFlowControlConfig& flowControl)
{
    if (!flowControl.lockAfterError || record.operationMode != OperationMode::Monitoring)
        return false;
    for (int position = 0; position < lockFlagCount; ++position) {
        if (record.checks.lockFlags[std::size_t(position)] &&
            flowControl.lockEventsForLegacy.contains(position))
            return true;
    }
    for (int position = 0; position < limitFlagCount; ++position) {
        if (record.checks.limitFlags[std::size_t(position)] &&
            flowControl.lockEventsForReview[std::size_t(position)])
            return true;
    }
    return false;
}

// Resets everything of a finished run: the process data, times, errors, messages and check flags.
// The product is replaced by a fresh default rather than left empty, so judgeRotorAndBucket always
// has a product to read. The actual and set values, status flags and lid state are kept.
void clearRunData(tZentrifugendaten& record)
{
    record.prozessdaten = tProzessdaten();
    record.processStart = 0;
    record.runStart = 0;
    record.runEnd = 0;
    record.processEnd = 0;
    record.product = std::make_unique<TProductInformation>();
    record.runErrorKinds.fill(tRunErrorKind());
    record.messages.clear();
    tRunCheckData& checks = record.checks;
    checks.checkFlags.fill(false);
    checks.released = false;
    checks.lockFlags.fill(false);
    checks.limitFlags.fill(false);
    checks.speedSampleCount = 0;
    checks.speedProfilesPending = false;
    checks.owedAccelerationCheck.reset();
    checks.owedBrakingCheck.reset();
    checks.rotorCheckPending = false;
    clearExpectedTimes(checks);
    record.rotorChecked = false;
}

void updateProfileFlags(TFieldbusDataContext& context, tZentrifugendaten& record)
{
    const TDeviceConfigInformation& config = record.deviceConfig;
    // A device without the slow start or stop takes any profile; its limits are not asked.
    std::optional<TSettingsLimitsInformation> limits = TSettingsLimitsInformation();
    if (config.hasSlowStart() || config.hasSlowStop())
        limits = context.getSettingsLimits(record.setup);
    tStatusFlags& status = record.status;
    // When the database cannot give the limits, the allowed flags keep their last values and the
    // flag asks for another try.
    status.profileFlagsPending = !limits;
    if (!limits)
        return;
    const tSollwerte& set = record.sollwerte;
    status.accelerationProfileAllowed = !config.hasSlowStart() || set.accelerationProfile <= limits->MAX_BSL;
    status.brakingProfileAllowed = !config.hasSlowStop() || set.brakingProfile <= limits->MAX_BRK;
}

quint8 checkRotorAndBucket(TFieldbusDataContext& context, tZentrifugendaten& record)
{
    const std::optional<TRotorVerdict> verdict = judgeRotorAndBucket(context, record);
    // Unknown to the program while the database cannot say what the product's setup holds;
    // a later pass checks it again.
    record.checks.rotorCheckPending = !verdict;
    // No verdict leaves rotorChecked false, so a later pass checks the rotor again.
    if (!verdict)
        return rotorUnknown;
    if (verdict->settled)
        record.rotorChecked = true;
    // Records the rotor error with value 0 and the cycle start as its time; an unsettled "does not
    // fit" is recorded too.
    if (verdict->result == rotorDoesNotFit)
        recordRunErrorKind(context, record, RunErrorKind::rotorNotAllowed, 0, true, 0);
    return verdict->result;
}

// Splits the text at its first 'V' into software id and version. A text without 'V', with an
// unreadable version or with an id not in the table counts as compatible; a known id needs at
// least its minimum version.
bool isSoftwareCompatible(const QByteArray& softwareIdText)
{
    const qsizetype separator = softwareIdText.indexOf('V');
    if (separator < 0)
        return true;
    bool readable = false;
    const int version = softwareIdText.mid(separator + 1).toInt(&readable);
    if (!readable)
        return true;
    const QByteArray softwareId = softwareIdText.left(separator);
    for (const tSoftwareKennung& row : softwareKennungTable) {
        if (softwareId == row.softwareId)
            return version >= row.minimumVersion;
    }
    return true;
}

// Returns the first device with the bus address, or null when there is none.
const tZentrifugendaten* findDevice(const tFieldbusDeviceList& devices, qint32 busAddress)
{
    const auto device =
        std::find_if(devices.begin(), devices.end(),
                     [busAddress](const tZentrifugendaten& d) { return d.busAddress == busAddress; });
    return device == devices.end() ? nullptr : &*device;
}

tZentrifugendaten* findDevice(tFieldbusDeviceList& devices, qint32 busAddress)
{
    // Reuses the const search; the record returned may be changed because devices itself is not
    // const.
    return const_cast<tZentrifugendaten*>(findDevice(std::as_const(devices), busAddress));
}

// Returns an empty text when no device has the address.
QByteArray getDeviceConfigurationText(const tFieldbusDeviceList& devices, qint32 busAddress)
{
    const tZentrifugendaten* device = findDevice(devices, busAddress);
    return device ? device->configurationText : QByteArray();
}

// Returns an empty text when no device has the address.
QByteArray getDeviceSoftwareIdText(const tFieldbusDeviceList& devices, qint32 busAddress)
{
    const tZentrifugendaten* device = findDevice(devices, busAddress);
    return device ? device->softwareIdText : QByteArray();
}
