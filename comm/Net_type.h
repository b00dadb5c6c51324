#pragma once

#include "data/DeviceConfigInformationClass.h"
#include "data/ProductInformationClass.h"
#include "data/SetupInformationClass.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <vector>

// Everything the main program knows about one fieldbus centrifuge, one record per bus
// address.  Texts that come from the bus (answers, barcodes, display texts) stay
// Windows-1252 bytes; names from the catalogue and the instrument are QString.

constexpr int maxBagCount = 16;
constexpr int runErrorKindCount = 54;
// Lock flags belong to the run error kinds 22 to 53, limit flags to the kinds 0 to 6.
constexpr int lockFlagCount = 32;
constexpr int limitFlagCount = 7;
constexpr int speedSampleCapacity = 300;
constexpr int speedProfileRecordSize = 228;

// A zero-terminated character array of the fieldbus units: a longer text is cut, so no
// answer can run past the array.
template <qsizetype Capacity>
class tFixedText
{
public:
    tFixedText() = default;
    tFixedText(const QByteArray& text) { assign(text); }
    tFixedText& operator=(const QByteArray& text)
    {
        assign(text);
        return *this;
    }

    const QByteArray& text() const { return value; }

private:
    void assign(const QByteArray& text)
    {
        const qsizetype end = text.indexOf('\0');
        value = text.left(qMin(end < 0 ? text.size() : end, Capacity));
    }

    QByteArray value;
};

using tBeutelfeld = std::array<QByteArray, maxBagCount>;

// An empty bag slot reads "-".
inline tBeutelfeld emptyBeutelfeld()
{
    tBeutelfeld bags;
    bags.fill(QByteArrayLiteral("-"));
    return bags;
}

// A row of the table of device software that is compatible only from a minimum version on.
struct tSoftwareKennung
{
    const char* softwareId;
    qint32 minimumVersion;
};

constexpr tSoftwareKennung softwareKennungTable[] = {{"0493", 30}, {"0534", 6}};

enum class LidState : qint32
{
    Unknown = 0,
    Open = 1,
    Closed = 2,
};

enum class OperationMode : qint32
{
    DataDisplay = 0,
    Logging = 1,
    Monitoring = 2,
};

enum class BarcodeSource : quint8
{
    Centrifuge = 0,
    Pc = 1,
};

// The actual values (value pages of group 0).
struct tIstwerte
{
    quint8 accelerationProfile = 0;
    quint8 brakingProfile = 0;
    quint16 speed = 0;
    quint8 rotorNumber = 0;
    quint16 rotorRadius = 0;
    quint16 centrifugationTime = 0;
    quint16 startDelay = 0;
    qint32 temperature = 0;
    qint32 deltaTemperature = 0;
    quint8 systemCheckErrorNumber = 0;
    quint16 rotorIdentification = 0;
    quint16 rcf = 0;
    quint32 ace = 0;
    // Tenths of a second, a 16-bit counter of the device.
    quint16 deviceTimeStamp = 0;
    bool speedUpdated = false;
};

// The set values (value pages of group 1).
struct tSollwerte
{
    quint8 accelerationProfile = 0;
    quint8 brakingProfile = 0;
    quint16 speed = 0;
    quint16 bucketIdentification = 0;
    QString rotorAndBucketName;
    quint16 rotorRadius = 0;
    // Minutes, or seconds when the device configuration has TIME_IN_SECONDS.
    quint16 centrifugationTime = 0;
    quint32 ace = 0;
    quint16 startDelay = 0;
    qint32 temperature = 0;
    qint32 deltaTemperature = 0;
    quint16 rcf = 0;
    qint32 underTemperatureLimit = 0;
    qint32 overTemperatureLimit = 0;
    quint16 brakeOffSpeed = 0;
    quint8 page14Value = 0;
    bool valid = false;
};

// What the operator entered for the run in progress.
struct tProzessdaten
{
    bool loadingUserKnown = false;
    qint64 loadingUserId = 0;
    bool productKnown = false;
    qint64 productId = 0;
    bool bagsComplete = false;
    tBeutelfeld bags = emptyBeutelfeld();
    bool bagNotScheduled = false;
    bool bagNotForProduct = false;
    qint32 bagCount = 0;
    qint32 bagLimit = maxBagCount;
    bool endCode = false;
    bool unloadingUserKnown = false;
    qint64 unloadingUserId = 0;
    bool bagChosen = false;
    qint32 chosenBag = 0;
    bool bagResultGiven = false;
    std::array<qint64, maxBagCount> bagResultIds{};
    bool runResultGiven = false;
    qint64 runResultId = 0;
    bool acknowledge = false;
    bool abort = false;
    bool unload = false;
    bool preTemperatureRun = false;
    bool testRun = false;
    bool qcRunRequested = false;
    bool qcRun = false;
};

// The entries of the last run, kept for a repeat run until they expire.
struct tWdhldaten
{
    QByteArray productBarcode;
    tBeutelfeld bags = emptyBeutelfeld();
    quint8 bagCount = 0;
    TDateTime validUntil = 0;
    bool valid = false;
};

// The flags decoded from the status answer.
struct tStatusFlags
{
    // Status word 2, bits 8 to 14.
    bool lidLockError = false;
    bool imbalance = false;
    bool systemCheckError = false;
    bool setSpeedAboveMaximum = false;
    bool overTemperature = false;
    bool switchedOff = false;
    bool deviceError = false;
    // From the set acceleration and braking profile pages; pending while the setup's limits
    // they are judged by could not be read.
    bool accelerationProfileAllowed = false;
    bool brakingProfileAllowed = false;
    bool profileFlagsPending = false;
    // Status word 2, bits 0 to 6; only devices with compatible software report them.
    bool aceTiming = false;
    bool holdMode = false;
    bool status2Bit2 = false;
    bool qcRun = false;
    bool status2Bit4 = false;
    bool underTemperatureMonitoring = false;
    bool overTemperatureMonitoring = false;
    // Status word 1, bits 0 to 5: the key LEDs.
    bool lidKeyLed = false;
    bool quickStopKeyLed = false;
    bool startKeyLed = false;
    // The stop key's LED is lit while the run is active.
    bool runActive = false;
    bool keyLed4 = false;
    bool keyLed5 = false;
    bool holdEndA = false;
    bool holdEndB = false;
    bool standStill = false;
    // Status word 1, bits 7 to 13.
    bool readerLocked = false;
    bool reset = false;
    bool switchedOn = false;
    bool ready = false;
    bool lidOpen = false;
    bool lidMoved = false;
    bool startInhibited = false;
};

struct tRunErrorKind
{
    bool active = false;
    TDateTime time = 0;
    qint32 value = 0;
};

// The speed samples of one phase of a run as the curve checks take them (indexed from 1),
// with the phase's start.
struct tPhaseSamples
{
    quint8 count = 0;
    std::array<quint16, speedSampleCapacity + 1> speeds{};
    std::array<quint16, speedSampleCapacity + 1> timeStamps{};
    TDateTime phaseStart = 0;
};

// What the run checks keep while a run turns.
struct tRunCheckData
{
    std::array<bool, 6> checkFlags{};
    // Seconds each.
    qint32 expectedAccelerationTime = 0;
    qint32 holdTime = 0;
    qint32 holdEnd = 0;
    qint32 brakingTime = 0;
    double aceDuringAcceleration = 0;
    double aceStillMissing = 0;
    double aceAtHoldStart = 0;
    qint32 secondsAtHoldStart = 0;
    std::array<quint8, speedProfileRecordSize> accelerationProfile{};
    bool accelerationProfileLoaded = false;
    std::array<quint8, speedProfileRecordSize> brakingProfile{};
    bool brakingProfileLoaded = false;
    // The database has not yet named the file of the run's speed profiles (another
    // connection held its lock, or a read failed): a later pass loads them, and makes the
    // curve checks that came due meanwhile on the samples of their phases.
    bool speedProfilesPending = false;
    std::optional<tPhaseSamples> owedAccelerationCheck;
    std::optional<tPhaseSamples> owedBrakingCheck;
    // The rotor and bucket check could not be made: the database could not give what the
    // product's setup holds.  Later passes ask again up to the run's end.
    bool rotorCheckPending = false;
    // Samples are indexed from 1; index 0 is unused.
    quint8 speedSampleCount = 0;
    std::array<quint16, speedSampleCapacity + 1> speedSamples{};
    std::array<quint16, speedSampleCapacity + 1> sampleTimeStamps{};
    std::array<bool, lockFlagCount> lockFlags{};
    std::array<bool, limitFlagCount> limitFlags{};
    // Set by the device windows when a locked centrifuge is released.
    bool released = false;
    TDateTime phaseStart = 0;
    // Tenths of a second.
    qint32 deviceTimeSinceRunStart = 0;
};

struct tActualValueSample
{
    TDateTime time = 0;
    quint16 speed = 0;
    qint32 temperature = 0;
};

struct tZentrifugendaten
{
    // Identity.
    qint64 instrumentId = 0;
    qint32 busAddress = 0;
    QString description;
    QString serialNumber;
    QString deviceTypeName;
    TSetupInformation setup;
    TDeviceConfigInformation deviceConfig;

    // Poll data.
    tFixedText<50> requestText;
    qint32 retryCount = 0;
    tFixedText<50> answerText;
    bool refreshMark = false;
    qint32 pendingRequest = 0;
    quint16 holdPollCounter = 0;
    // Set when the device is given up, cleared before each request to it.
    bool lost = false;
    // The start of the poll cycle that gave the device up; 0 again once it answers.
    TDateTime lostSince = 0;
    qint32 pollCounter = 0;
    QByteArrayList pageQueue;
    QByteArray configurationText;
    QByteArray softwareIdText;
    bool softwareCompatible = false;
    OperationMode operationMode = OperationMode::DataDisplay;
    qint32 pollLimit = 5;
    qint32 cycleStep = 0;
    LidState lidState = LidState::Unknown;
    bool rotorChecked = false;

    tIstwerte istwerte;
    tSollwerte sollwerte;
    tProzessdaten prozessdaten;
    tWdhldaten wdhldaten;
    tStatusFlags status;

    std::unique_ptr<TProductInformation> product = std::make_unique<TProductInformation>();

    // Barcode input.
    QByteArray barcodeText;
    BarcodeSource barcodeSource = BarcodeSource::Centrifuge;
    QByteArray pcDisplayText;
    bool bagListChanged = false;

    std::array<tRunErrorKind, runErrorKindCount> runErrorKinds{};
    // One line per active error kind, kept sorted without duplicates.
    QStringList messages;

    TDateTime processStart = 0;
    TDateTime runStart = 0;
    TDateTime runEnd = 0;
    TDateTime processEnd = 0;

    tRunCheckData checks;

    std::vector<tActualValueSample> samples;
    quint16 lastSampleIndex = 0;
};

// The records of all fieldbus instruments, in the instrument manager's order.  The list
// keeps every record at its place, so windows may hold on to one.
using tFieldbusDeviceList = std::list<tZentrifugendaten>;
