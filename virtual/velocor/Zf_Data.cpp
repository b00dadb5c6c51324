/*
 * Simulates the centrifuge. Bus telegrams enter through Telegramm_bearbeiten, which dispatches on
 * the command letter and either changes status flags or display lines or builds an answer carrying
 * the bus address. The panel's keys move a state machine through setState, which also rebuilds the
 * LED bits. The run tick moves the speed along profile curves from the shared tables and counts
 * down the run time, and the temperature tick moves the temperature along an S-shaped ramp. Each
 * change to an actual or set value raises a bit in that group's change mask; the status answer
 * reports the masks, and reading a value clears its bit.
 */
#include "virtual/velocor/Zf_Data.h"

#include "comm/LegacyDeviceCommunication.h"
#include "platform/DayCountDateTime.h"
#include "platform/HexDigits.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cmath>

namespace Velocor {

namespace {

constexpr int roomTemperature = 20;
constexpr double rampStep = 0.0057;
// One run tick in tenths of a second, matching tickSeconds, so kurvenzeit and laufsekunden advance
// together.
constexpr int tickTenths = 5;
constexpr float tickSeconds = 0.5f;
// A hidden barcode shows at most this many asterisks.
constexpr int maxHiddenBarcode = 20;

// The LED bits of status word 1 by state.
constexpr std::array<TStatusFlags, 9> ledsByState = {{
    {},
    {},
    sfLidLed | sfStartLed,
    sfLidLed | sfStartLed,
    sfStopLed,
    sfQuickStopLed | sfStopLed,
    sfQuickStopLed | sfStartLed,
    sfQuickStopLed,
    {},
}};

// Upper-case hexadecimal padded with zeros to `digits`; a longer value keeps all its digits.
// Example: 10 with 2 digits gives "0A".
QByteArray hexDigits(int value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// A value as the bus carries it: 16 bits, a negative one as its two's complement.
QByteArray hexWord(int value)
{
    // Example: -5 becomes 0xFFFB, giving "FFFB"; 300 gives "012C".
    return hexDigits(value & 0xFFFF, 4);
}

int sign(double value)
{
    // -1, 0 or 1.
    return (value > 0) - (value < 0);
}

// The first used segment of `curve` that `match` accepts, or its last used segment.
template <typename Match>
const tProfilSegment& findSegment(const tProfil& curve, Match match)
{
    // Starts at the first segment, so a curve whose first slope is 0 yields that segment; `curve`
    // must not be empty.
    const tProfilSegment* found = &curve.front();
    for (const tProfilSegment& segment : curve) {
        if (segment.slope == 0)
            break; // unused segments follow the used ones
        found = &segment;
        if (match(segment))
            break;
    }
    return *found;
}

int setIndexOf(int parameter)
{
    // The position of `parameter` in the set group's map, or the map's size when it is absent;
    // callers compare the result with valuesPerGroup before using it as a mask bit.
    const auto& map = Wertezuordnung[setGroup];
    return int(std::find(map.begin(), map.end(), parameter) - map.begin());
}

bool isBraking(TState state)
{
    // QuickStop counts as braking, so it follows a braking curve and ends like a normal braking
    // run.
    return state == TState::Braking || state == TState::BrakingInhibited || state == TState::QuickStop;
}

bool isTurning(TState state)
{
    return state == TState::Accelerating || state == TState::Holding;
}

} // namespace

TZentrifuge::TZentrifuge()
{
    InitSimulationData();
}

// Resets to a switched-off centrifuge with the lid open, room temperature and default set values.
// The masks 0x03FF mark indices 0 to 9 of both groups as changed.
void TZentrifuge::InitSimulationData()
{
    istwerte = {};
    istwerte[pAccelerationProfile] = 8;
    istwerte[pBrakingProfile] = 4;
    istwerte[pRotorRadius] = rotorRadius;
    istwerte[pTemperature] = roomTemperature;
    sollwerte = {};
    sollwerte[pAccelerationProfile] = 8;
    sollwerte[pBrakingProfile] = 4;
    sollwerte[pRevolutions] = 1100;
    sollwerte[pRotorRadius] = rotorRadius;
    sollwerte[pCentrifugationTime] = 2;
    sollwerte[pTemperature] = roomTemperature;
    sollwerte[pRcfValue] = Parameter[pRcfValue].min;
    // A bucket name that is not a number gives 0.
    sollwerte[pBucketIdentification] = QByteArray(bucketName).toInt();
    editSollwerte = sollwerte;
    rotorname = QString::fromLatin1(rotorName);
    sollwertModus = false;
    drehzahlAnzeige = pRevolutions;
    statusFlags = quint32(sfLidOpen | sfSwitchedOff);
    aenderungsmasken = {0x03FF, 0x03FF};
    tempZiel = roomTemperature;
    // Set last so the LED bits match the Off state.
    setState(TState::Off);
}

QByteArray TZentrifuge::Telegramm_bearbeiten(const QByteArray& data)
{
    // Needs at least the two address digits and the command letter. Without arguments, mode is
    // '\0', which no mode handler accepts, so such a telegram changes nothing.
    if (data.size() < 3 || !Zentrifugenadresse_korrekt(data))
        return {};
    const QByteArray arguments = data.mid(3);
    const char mode = arguments.isEmpty() ? '\0' : arguments[0];
    switch (data[2]) {
    case 'A':
        Displaytelegramm_bearbeiten(arguments);
        break;
    case 'F':
        Freigabetelegramm_bearbeiten(mode);
        break;
    case 'K':
        return Konfigurationsanfrage_beantworten();
    case 'L':
        Verbergetelegramm_bearbeiten(mode);
        break;
    case 'S':
        Sperrtelegramm_bearbeiten(mode);
        break;
    case 'V':
        return Versionsanfrage_beantworten();
    case 'W':
        return Wertetelegramm_bearbeiten(arguments);
    case 'Z':
        return Zustandstelegramm_bearbeiten(arguments);
    default:
        break;
    }
    return {};
}

bool TZentrifuge::Zentrifugenadresse_korrekt(const QByteArray& data) const
{
    // A centrifuge whose address is still 0 ignores every telegram.
    return busAddress != 0 && hexAddressOf(data) == busAddress;
}

QByteArray TZentrifuge::answer(const QByteArray& payloadTemplate) const
{
    return withHexAddress(payloadTemplate, busAddress);
}

QByteArray TZentrifuge::Konfigurationsanfrage_beantworten() const
{
    return answer("aak6");
}

QByteArray TZentrifuge::Versionsanfrage_beantworten() const
{
    return answer("aav0815V99");
}

// Mode '0' sets the inhibit flag and moves Ready and Braking to their inhibited twins; '1'
// reverses both. Other states change only the flag, which readyState and brakingState consult
// later. Any other mode is ignored.
void TZentrifuge::Freigabetelegramm_bearbeiten(char mode)
{
    if (mode == '0') {
        SetStatusFlags(sfStartInhibited);
        if (zustand == TState::Ready)
            setState(TState::ReadyInhibited);
        else if (zustand == TState::Braking)
            setState(TState::BrakingInhibited);
    } else if (mode == '1') {
        ClearStatusFlags(sfStartInhibited);
        if (zustand == TState::ReadyInhibited)
            setState(TState::Ready);
        else if (zustand == TState::BrakingInhibited)
            setState(TState::Braking);
    }
}

void TZentrifuge::Verbergetelegramm_bearbeiten(char mode)
{
    // Here '1' hides and '0' shows; the lock telegram below uses the opposite meaning, '0' locks.
    if (mode == '1')
        SetStatusFlags(sfUserBarcodeHidden);
    else if (mode == '0')
        ClearStatusFlags(sfUserBarcodeHidden);
}

void TZentrifuge::Sperrtelegramm_bearbeiten(char mode)
{
    if (mode == '0')
        SetStatusFlags(sfReaderLocked);
    else if (mode == '1')
        ClearStatusFlags(sfReaderLocked);
}

QByteArray TZentrifuge::Wertetelegramm_bearbeiten(const QByteArray& arguments)
{
    // A barcode request answers "aaw1000" when none is waiting, else "aaw1001" plus the barcode;
    // std::exchange empties it, so each barcode is delivered once.
    if (arguments.startsWith('1')) {
        if (pendingBarcode.isEmpty())
            return answer("aaw1000");
        return answer("aaw1001" + std::exchange(pendingBarcode, {}));
    }
    if (!arguments.startsWith('0') || arguments.size() < 3)
        return {};
    // A value request is '0', then one hex digit for the group and one for the index, so the index
    // can reach 15.
    const int group = hexDigitValue(arguments[1]);
    const int index = hexDigitValue(arguments[2]);
    if ((group != actualGroup && group != setGroup) || index < 0)
        return {};
    // The map has 14 values a group; the requester reads indices 14 and 15 too and
    // ignores what they hold.
    const tWerte& werte = group == actualGroup ? istwerte : sollwerte;
    const int value = index < valuesPerGroup ? werte[Wertezuordnung[group][index]] : 0;
    // Reading a value clears its change bit in that group, so the requester sees each change until
    // it reads it.
    aenderungsmasken[group] &= quint16(~(1u << index));
    // Answer: group, index, '1', then the value and the timestamp, each as four hex digits.
    // Example: a value of -5 reads "FFFB".
    return answer("aaw0" + hexDigits(group, 1) + hexDigits(index, 1) + '1' + hexWord(value) +
                  hexWord(zeitstempel));
}

QByteArray TZentrifuge::Zustandstelegramm_bearbeiten(const QByteArray& arguments)
{
    // Mode '1' answers sixteen zeros.
    if (arguments.startsWith('1'))
        return answer("aaz1" + QByteArray(16, '0'));
    if (!arguments.startsWith('0'))
        return {};
    // Status word 2, status word 1, then the actual and set change masks. The masks are not
    // cleared here; only value reads clear them.
    const QByteArray status =
        answer("aaz0" + hexWord(statusWord2()) + hexWord(statusWord1()) +
               hexWord(aenderungsmasken[actualGroup]) + hexWord(aenderungsmasken[setGroup]));
    // Events are told once.
    ClearStatusFlags(eventFlags);
    return status;
}

// The first argument picks the line: '1' for the top, '2' for the bottom. The text starts after
// the second character. Example: "1Dabc" clears both lines, then sets the top to "abc".
void TZentrifuge::Displaytelegramm_bearbeiten(const QByteArray& arguments)
{
    if (arguments.size() < 2 || (arguments[0] != '1' && arguments[0] != '2'))
        return;
    if (arguments[1] == 'D') {
        oberzeile.clear();
        unterzeile.clear();
    }
    const QString text = fromWindows1252(arguments.mid(2));
    (arguments[0] == '1' ? oberzeile : unterzeile) = text;
}

void TZentrifuge::LEDStatus_auswerten()
{
    // Replaces all LED bits at once, so no bit from the previous state survives.
    ClearStatusFlags(ledFlags);
    SetStatusFlags(ledsByState[int(zustand)]);
}

void TZentrifuge::SetStatusFlags(TStatusFlags flags)
{
    statusFlags |= quint32(flags);
}

void TZentrifuge::ClearStatusFlags(TStatusFlags flags)
{
    statusFlags &= ~quint32(flags);
}

bool TZentrifuge::StatusFlagSet(TStatusFlags flags) const
{
    return (statusFlags & quint32(flags)) == quint32(flags);
}

void TZentrifuge::setState(TState state)
{
    // Every state change passes here, so the LED bits always match zustand.
    zustand = state;
    LEDStatus_auswerten();
}

TState TZentrifuge::readyState() const
{
    return inhibited() ? TState::ReadyInhibited : TState::Ready;
}

TState TZentrifuge::brakingState() const
{
    return inhibited() ? TState::BrakingInhibited : TState::Braking;
}

void TZentrifuge::changeActual(int parameter, int value)
{
    // Actual values 0 to 13 are the telegram indices 0 to 13 of their group.
    if (istwerte[parameter] == value)
        return;
    istwerte[parameter] = value;
    markActual(parameter);
}

void TZentrifuge::switchOnOff()
{
    // Switching either way drops unentered edits.
    sollwertModus = false;
    if (!switchedOn()) {
        ClearStatusFlags(sfSwitchedOff);
        SetStatusFlags(sfReset | sfSwitchedOn | sfReady);
        // Goes to LidOpen while the lid flag is still set.
        setState(StatusFlagSet(sfLidOpen) ? TState::LidOpen : readyState());
        return;
    }
    // Switching off stops at once: speed and time drop to 0 without a braking curve.
    laufzeitgeber = false;
    changeActual(pRevolutions, 0);
    changeActual(pCentrifugationTime, 0);
    SetStatusFlags(sfSwitchedOff);
    ClearStatusFlags(sfReset | sfSwitchedOn);
    setState(TState::Off);
}

// The lid can be closed while it is open and nothing was closed since, also when the
// centrifuge is off (the lid bit then keeps telling "open" until it is switched on).
bool TZentrifuge::lidClosable() const
{
    return StatusFlagSet(sfLidOpen) && (zustand == TState::Off || zustand == TState::LidOpen);
}

void TZentrifuge::closeLid()
{
    if (!lidClosable())
        return;
    StartTemperatureRamp(sollwerte[pTemperature]);
    // While off, the lid flag stays set. The state still moves to a ready state, so lidClosable is
    // false until the lid opens again.
    if (switchedOn()) {
        ClearStatusFlags(sfLidOpen);
        SetStatusFlags(sfLidMoved);
    }
    setState(readyState());
}

void TZentrifuge::openLid()
{
    // The lid opens only from a ready state, never while turning or braking.
    if (zustand != TState::Ready && zustand != TState::ReadyInhibited)
        return;
    StartTemperatureRamp(roomTemperature);
    SetStatusFlags(sfLidOpen | sfLidMoved);
    setState(TState::LidOpen);
}

void TZentrifuge::quickStop()
{
    if (!isTurning(zustand) && zustand != TState::Braking && zustand != TState::BrakingInhibited)
        return;
    // At standstill there is nothing to brake, so it goes straight to a ready state.
    if (speed() == 0) {
        setState(readyState());
        return;
    }
    // The actual braking profile shows the quick-stop profile. The curve restart makes the next
    // tick find the current speed on that curve.
    istwerte[pBrakingProfile] = quickStopProfile;
    markActual(pBrakingProfile);
    zieldrehzahl = 0;
    kurvenNeustart = true;
    setState(TState::QuickStop);
}

void TZentrifuge::startStop()
{
    // Pending edits apply first, so a start uses the values just typed.
    enterSetpoints();
    // Only an uninhibited Ready or Braking state starts. Starting from Braking turns back up from
    // the current speed.
    if (zustand == TState::Ready || zustand == TState::Braking) {
        kurvenNeustart = true;
        laufzeitgeber = true;
        zieldrehzahl = sollwerte[pRevolutions];
        istwerte[pCentrifugationTime] = sollwerte[pCentrifugationTime];
        markActual(pCentrifugationTime);
        // Back from a quick stop: the set braking profile holds again.
        if (istwerte[pBrakingProfile] != sollwerte[pBrakingProfile]) {
            istwerte[pBrakingProfile] = sollwerte[pBrakingProfile];
            markActual(pBrakingProfile);
        }
        setState(TState::Accelerating);
    } else if (isTurning(zustand)) {
        if (speed() == 0) {
            setState(readyState());
            return;
        }
        kurvenNeustart = true;
        zieldrehzahl = 0;
        setState(brakingState());
    }
}

void TZentrifuge::beginSetpoints()
{
    if (!switchedOn() || sollwertModus)
        return;
    // Edits work on a copy; the running values change only in ApplySetpoints.
    editSollwerte = sollwerte;
    sollwertModus = true;
}

void TZentrifuge::enterSetpoints()
{
    if (!sollwertModus)
        return;
    ApplySetpoints();
    sollwertModus = false;
}

QString TZentrifuge::enterSetpoint(int parameter, const QString& text)
{
    bool ok = false;
    // Example: "12a" fails as not a plain number.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("Entered string is not a plain number !");
    if (value < Parameter[parameter].min || value > Parameter[parameter].max)
        return QStringLiteral("Entered value not in allowed range !");
    editSollwerte[parameter] = value;
    // Speed is given either in rpm or as RCF: the other one falls back to its lowest value.
    if (parameter == pRevolutions)
        editSollwerte[pRcfValue] = Parameter[pRcfValue].min;
    else if (parameter == pRcfValue)
        editSollwerte[pRevolutions] = Parameter[pRevolutions].min;
    return {};
}

void TZentrifuge::sendBarcode(const QString& text)
{
    // While locked, the barcode is dropped. A new barcode replaces one that was not yet fetched.
    if (readerLocked())
        return;
    // The reader's buffer holds 23 characters and the terminating zero.
    pendingBarcode = toWindows1252(text).left(maxBarcodeLength);
    // Example: a 23-character barcode shows 20 asterisks when hidden.
    oberzeile = StatusFlagSet(sfUserBarcodeHidden)
                    ? QString(std::min<qsizetype>(pendingBarcode.size(), maxHiddenBarcode), u'*')
                    : fromWindows1252(pendingBarcode);
    unterzeile = QStringLiteral("ACK");
}

void TZentrifuge::chooseSpeedDisplay(int parameter)
{
    // Ignored while switched off.
    if (switchedOn())
        drehzahlAnzeige = parameter;
}

void TZentrifuge::chooseRotor(const QString& name)
{
    // The name takes effect only when a bucket change looks up the radius.
    rotorname = name;
}

void TZentrifuge::chooseBucket(const QString& name)
{
    // A name that is not a number gives 0. It applies only when the set values are entered.
    editSollwerte[pBucketIdentification] = name.toInt();
}

int TZentrifuge::Rotordaten_ermitteln(const QString& rotor)
{
    // Only the one known rotor name has a radius; any other gives 0.
    return rotor == QLatin1String(rotorName) ? rotorRadius : 0;
}

void TZentrifuge::ApplySetpoints()
{
    // A new speed target while turning takes effect at once. The state follows its direction, and
    // an equal speed keeps the state.
    if (isTurning(zustand) && editSollwerte[pRevolutions] != sollwerte[pRevolutions]) {
        zieldrehzahl = editSollwerte[pRevolutions];
        // The curve time belongs to the curve followed so far; it is found again on the
        // curve that now takes over, or the speed would jump.
        profilGeaendert = true;
        if (zieldrehzahl < speed())
            setState(brakingState());
        else if (zieldrehzahl > speed())
            setState(TState::Accelerating);
    }
    // Only changed values get their mask bits and side effects; the full copy afterwards takes
    // over every edit.
    for (int parameter = 0; parameter < parameterCount; ++parameter) {
        if (editSollwerte[parameter] != sollwerte[parameter])
            applyEditedValue(parameter);
    }
    sollwerte = editSollwerte;
}

void TZentrifuge::applyEditedValue(int parameter)
{
    const int index = setIndexOf(parameter);
    // Only values with a telegram index get a set-mask bit.
    if (index < valuesPerGroup)
        markSet(index);
    switch (parameter) {
    case pAccelerationProfile:
    case pBrakingProfile:
        // A new profile takes effect on the actual value at once, and the curve time is found
        // again on the new curve.
        istwerte[parameter] = editSollwerte[parameter];
        markActual(parameter);
        profilGeaendert = true;
        break;
    case pTemperature:
        StartTemperatureRamp(editSollwerte[parameter]);
        break;
    case pBucketIdentification:
        // The radius follows the current rotor name; it is written to both arrays and marked here,
        // since the loop in ApplySetpoints does not handle it.
        editSollwerte[pRotorRadius] = Rotordaten_ermitteln(rotorname);
        sollwerte[pRotorRadius] = editSollwerte[pRotorRadius];
        markSet(setIndexOf(pRotorRadius));
        break;
    default:
        break;
    }
}

void TZentrifuge::TimerTimer()
{
    // The timestamp advances in tenths of a second and wraps at 16 bits.
    zeitstempel = quint16(zeitstempel + tickTenths);
    // Advancing comes first, so a restart or a profile change resolves the curve time before the
    // speed is read from it.
    advanceCurve();
    // Holding keeps the speed, so no curve is followed.
    if (zustand != TState::Holding)
        followCurve();
    // Running time is counted last. Braking it starts raises kurvenNeustart, which applies on the
    // next tick.
    checkTarget();
    countRunTime();
}

void TZentrifuge::advanceCurve()
{
    if (kurvenNeustart) {
        kurvenNeustart = false;
        profilGeaendert = false;
        // From standstill the curve starts one tick in and the run seconds reset; from a turning
        // speed the curve time is found from that speed.
        if (speed() > 0) {
            recomputeCurveTime();
        } else {
            kurvenzeit = tickTenths;
            laufsekunden = 0;
        }
    } else if (profilGeaendert) {
        profilGeaendert = false;
        if (speed() > 0)
            recomputeCurveTime();
    } else {
        // In a tick that restarts or recomputes, curve time and run seconds stay where they are.
        if (zustand != TState::Holding)
            kurvenzeit += tickTenths;
        if (isTurning(zustand))
            laufsekunden += tickSeconds;
    }
}

const tProfil& TZentrifuge::accelerationCurve() const
{
    // Profile numbers count from 1. Example: profile 8 reads Beschleunigungsprofile[7].
    return Beschleunigungsprofile[istwerte[pAccelerationProfile] - 1];
}

const tProfil& TZentrifuge::brakingCurve() const
{
    // A quick stop always uses its own profile, whatever the actual braking profile holds.
    const int profile = zustand == TState::QuickStop ? quickStopProfile : istwerte[pBrakingProfile];
    return Bremsprofile[profile - 1];
}

// The time on the active curve at which it passes the current speed.
void TZentrifuge::recomputeCurveTime()
{
    // Inverts the segment's line speed = slope × time + offset. Example: v 1000, slope 2, offset 0
    // gives 500 tenths. Braking matches the first bound at or below v, since speeds fall along the
    // curve. In other states kurvenzeit keeps its value.
    const float v = float(speed());
    if (zustand == TState::Accelerating) {
        const auto& s =
            findSegment(accelerationCurve(), [v](const auto& segment) { return segment.speedBound >= v; });
        kurvenzeit = (v - s.offset) / s.slope;
    } else if (isBraking(zustand)) {
        const auto& s =
            findSegment(brakingCurve(), [v](const auto& segment) { return segment.speedBound <= v; });
        kurvenzeit = (v - s.offset) / s.slope;
    }
}

void TZentrifuge::followCurve()
{
    // The first used segment whose time bound reaches t gives the speed, rounded half to even.
    // Example: t 500, slope 2, offset 0 gives 1000. Braking never goes below 0.
    const float t = kurvenzeit;
    const auto reached = [t](const tProfilSegment& s) { return s.timeBound >= t; };
    if (zustand == TState::Accelerating) {
        const auto& s = findSegment(accelerationCurve(), reached);
        changeActual(pRevolutions, int(roundHalfEven(s.slope * t + s.offset)));
    } else if (isBraking(zustand)) {
        const auto& s = findSegment(brakingCurve(), reached);
        changeActual(pRevolutions, int(roundHalfEven(std::max(0.0f, s.slope * t + s.offset))));
    }
}

void TZentrifuge::checkTarget()
{
    // A curve that overshoots the target snaps to it.
    if (zustand == TState::Accelerating && speed() >= zieldrehzahl) {
        changeActual(pRevolutions, zieldrehzahl);
        setState(TState::Holding);
    } else if (isBraking(zustand) && speed() <= zieldrehzahl) {
        changeActual(pRevolutions, zieldrehzahl);
        // Braking to a lowered nonzero target holds there; braking to 0 ends the run.
        if (zieldrehzahl > 0) {
            setState(TState::Holding);
        } else {
            laufzeitgeber = false;
            setState(readyState());
        }
    }
}

void TZentrifuge::countRunTime()
{
    if (!isTurning(zustand))
        return;
    // Whole units that have passed: a two-minute program shows 2, then 1, and brakes when
    // the full two minutes are over.
    const int passed = int(timesInSeconds ? laufsekunden : laufsekunden / 60);
    const int setTime = sollwerte[pCentrifugationTime];
    // A set time of 0 runs open-ended: the time counts up and never brakes by itself.
    if (setTime == 0) {
        changeActual(pCentrifugationTime, passed);
        return;
    }
    if (setTime - passed >= 1) {
        changeActual(pCentrifugationTime, setTime - passed);
        return;
    }
    changeActual(pCentrifugationTime, 0);
    kurvenNeustart = true;
    zieldrehzahl = 0;
    setState(brakingState());
}

void TZentrifuge::StartTemperatureRamp(int target)
{
    // Example: from 20 to 4, the difference is -16, half is 8 and the mid value is 12. x starts
    // near -2, so the ramp begins at 20, reaches 12 when x is 0 and nears 4 as x nears +2.
    const int current = istwerte[pTemperature];
    tempZiel = target;
    tempDifferenz = target - current;
    const double half = std::abs(tempDifferenz) / 2;
    tempMitte = current + sign(tempDifferenz) * half;
    tempX = -std::pow(half, 0.333);
}

// An S-shaped ramp: slow away from the start, fastest at the mid value, slow into the target.
void TZentrifuge::TempTimerTimer()
{
    // The ramp stops once the rounded temperature equals the target. An equal start does nothing.
    if (istwerte[pTemperature] == tempZiel)
        return;
    tempX += rampStep;
    const double offset = sign(tempDifferenz) * sign(tempX) * std::pow(std::abs(tempX), 3);
    changeActual(pTemperature, int(roundHalfEven(tempMitte + offset)));
}

std::array<QString, 5> TZentrifuge::BuildPanelTexts() const
{
    const auto number = [](int value) { return QString::number(value); };
    // At least four digits with leading zeros: 800 shows "0800"; the temperature shows 4 as "04".
    const auto speedText = [](int value) { return QString::asprintf("%4.4d", value); };
    const auto temperature = [](int value) { return QString::asprintf("%2.2d", value); };
    // In setpoint mode the edited values show, with speed in rpm or RCF as chosen.
    if (sollwertModus) {
        const tWerte& e = editSollwerte;
        return {number(e[pAccelerationProfile]), number(e[pBrakingProfile]), speedText(e[drehzahlAnzeige]),
                FormatRunTime(e[pCentrifugationTime]), temperature(e[pTemperature])};
    }
    const tWerte& a = istwerte;
    switch (zustand) {
    case TState::Off:
        // Off leaves all five panels empty.
        return {};
    case TState::LidOpen:
        return {number(a[pAccelerationProfile]), number(a[pBrakingProfile]), QStringLiteral("OPEN"),
                FormatRunTime(a[pCentrifugationTime]), QStringLiteral("--")};
    default:
        // This model identifies no rotor, so it cannot tell the RCF.
        return {number(a[pAccelerationProfile]), number(a[pBrakingProfile]),
                drehzahlAnzeige == pRcfValue ? QStringLiteral("----") : speedText(a[pRevolutions]),
                FormatRunTime(a[pCentrifugationTime]), temperature(a[pTemperature])};
    }
}

QString TZentrifuge::FormatRunTime(int value) const
{
    // A set time of 0 means open-ended and shows "hld" in the editor.
    if (sollwertModus && value == 0)
        return QStringLiteral("hld");
    // Five characters at most: from 600 on only the tens of the lower part are shown.
    const int low = value % 60;
    // Examples: 125 gives "2:05"; 659 gives "10:6", since 5.9 rounds to 6; 605 gives "10:0", since
    // 0.5 rounds half to even.
    const QString lowText = value < 600 ? QStringLiteral("%1").arg(low, 2, 10, QLatin1Char('0'))
                                        : QString::number(roundHalfEven(low / 10.0));
    return QString::number(value / 60) + u':' + lowText;
}

} // namespace Velocor
