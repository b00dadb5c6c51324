#pragma once

#include "comm/FieldbusDataContextClass.h"
#include "comm/Net_type.h"
#include "data/ProgramConfigurationClass.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <bitset>

// The data units of the fieldbus road: they take the status and value-page answers that
// the poll leaves in a record's answer text and keep the record's values, flags and run
// error kinds current.

// Where the four words of a status answer ("aaz0" and four groups of four hexadecimal
// digits) stand in the answer text, counted from 0.
constexpr int statusWord2Position = 4;
constexpr int statusWord1Position = 8;
constexpr int changedActualValuesPosition = 12;
constexpr int changedSetValuesPosition = 16;
constexpr int statusAnswerLength = 20;

// Reads four hexadecimal digits of the answer text from the position; false when they are
// missing or not hexadecimal.  Bit 0 is the least significant.
bool decodeStatusWord(const tZentrifugendaten& record, int position, std::bitset<16>& bits);

// The steps of a status answer, in this order.  Each returns false and changes nothing when
// any of the four words cannot be read.
bool decodeDeviceErrors(TFieldbusDataContext& context, tZentrifugendaten& record);
// Reads the switched-off and device-error flags that decodeDeviceErrors has just set.
bool decodeStatusFlags(tZentrifugendaten& record);
void updateLidState(tZentrifugendaten& record);
bool queueChangedValuePages(tZentrifugendaten& record);

// One value-page answer: "aaw0", the group digit (0 actual, 1 set value), the index (one
// hexadecimal digit), the flag digit, a value and a time stamp of four hexadecimal digits.
struct tValuePage
{
    quint8 group = 0;
    quint8 index = 0;
    quint8 flag = 0;
    quint16 value = 0;
    quint16 timeStamp = 0;

    // The ACE pages use all eight digits as one value.
    quint32 packedValue() const { return quint32(value) << 16 | timeStamp; }
};

constexpr int valuePageAnswerLength = 15;
// Group and index stand at the same places in the request "aaW0gi" and in its answer,
// behind them in the answer the flag digit.
constexpr int pageGroupPosition = 4;
constexpr int pageIndexPosition = 5;
constexpr int pageFlagPosition = 6;

// The request of one value page: group '0' or '1', index 0 to 15.
QByteArray valuePageRequest(char group, int index);

// False for an answer that is too short or has a digit that cannot be read.
bool decodeValuePage(const tZentrifugendaten& record, tValuePage& page);
// A page outside the value map is ignored.  A set-value page marks the set values valid
// when its flag digit is 1 or forceValid is given.
void storeValuePage(TFieldbusDataContext& context, tZentrifugendaten& record, const tValuePage& page,
                    bool forceValid);

// A kind outside 0 to 53 is ignored.  A time of 0 means the start of the current poll cycle.
void recordRunErrorKind(TFieldbusDataContext& context, tZentrifugendaten& record, int kind, qint32 value,
                        bool active, TDateTime time);
// The device's own errors, kinds 22 to 53: sets the kind's lock flag and records it with
// the system check error number.  Other kinds are ignored.
void raiseSystemErrorKind(TFieldbusDataContext& context, tZentrifugendaten& record, int kind);
void rebuildMessageList(tZentrifugendaten& record);
QString getRunErrorText(int kind);
bool anyRunErrorKindActive(const tZentrifugendaten& record);
// Only a centrifuge in monitoring mode with the configuration's lock after errors is locked.
bool isLockEventRaised(const tZentrifugendaten& record, const TFlowControlConfig& flowControl);

void clearRunData(tZentrifugendaten& record);

// Whether the set acceleration and braking profiles are within the limits of the device's
// setup.  While the database cannot give the limits (another connection holds its lock) the
// flags stay as they are and `profileFlagsPending` is set: the next call settles them.
void updateProfileFlags(TFieldbusDataContext& context, tZentrifugendaten& record);

constexpr quint8 rotorFits = 0;
constexpr quint8 rotorDoesNotFit = 1;
constexpr quint8 rotorUnknown = 255;

// Whether the rotor and bucket in the centrifuge are those of the run's product; records
// kind 11 when they are not.  Unknown, and not yet checked, while the database cannot give
// what the product's setup holds: then `rotorCheckPending` is set until a call can.
quint8 checkRotorAndBucket(TFieldbusDataContext& context, tZentrifugendaten& record);

// The text behind "v" of the software id answer, for example "0493V30".
bool isSoftwareCompatible(const QByteArray& softwareIdText);

// The record of the device at a bus address; nullptr when there is none.
const tZentrifugendaten* findDevice(const tFieldbusDeviceList& devices, qint32 busAddress);
tZentrifugendaten* findDevice(tFieldbusDeviceList& devices, qint32 busAddress);
// The stored answers of the device at a bus address; empty when there is none.
QByteArray getDeviceConfigurationText(const tFieldbusDeviceList& devices, qint32 busAddress);
QByteArray getDeviceSoftwareIdText(const tFieldbusDeviceList& devices, qint32 busAddress);

struct TFieldbusRunLinks;

// ---------------------------------------------------------------------------------------
// Run checks: the set values, limits and speed curves of a run against its product.
// ---------------------------------------------------------------------------------------

// The run product's step; an empty one while the product has none.
const TSettingsInformation& productStep(const tZentrifugendaten& device);
// Kind 7 follows the result; with keepPreviousError an active kind 7 stays active.
bool checkSetValues(TFieldbusRunLinks& links, tZentrifugendaten& device, bool keepPreviousError);
void copySetValuesToProductStep(tZentrifugendaten& device);
// Without an entered product: the product "NONE" with the device's set values.
void useNoneProduct(TFieldbusRunLinks& links, tZentrifugendaten& device);
// The run's product by its id into the record; display texts 10 and 24 when it cannot be read.
bool loadRunProduct(TFieldbusRunLinks& links, tZentrifugendaten& device);

// At every pass: what the run's checks will ask of the setup catalogue (the profile file,
// the rotor and bucket of the product's setup), and the profile flags that wait for the
// setup's limits.  The catalogue keeps what the database answered, so that the run start
// and the checks find it even while another connection holds the database's lock later.
void askRunCatalogueAhead(TFieldbusRunLinks& links, tZentrifugendaten& device);

// At the run start.  While the database cannot name the profile file (another connection
// holds its lock), nothing is loaded and nothing reported: the profiles are pending, and
// the curve checks that come due meanwhile are owed with the samples of their phases.
void loadSpeedProfiles(TFieldbusRunLinks& links, tZentrifugendaten& device);
void computeExpectedTimes(tZentrifugendaten& device);
// At every pass while the profiles are pending: loads them once the database names their
// file, then computes the expected times and makes the owed curve checks.
void loadPendingSpeedProfiles(TFieldbusRunLinks& links, tZentrifugendaten& device);
// Whether a curve check of the run still waits for the profiles.
bool areCurveChecksOwed(const tZentrifugendaten& device);
// At the end of acceleration.
void noteHoldStart(TFieldbusRunLinks& links, tZentrifugendaten& device);

// Each by the record's run-cycle step; a failure raises its kind and limit flag.
void checkPhaseTime(TFieldbusRunLinks& links, tZentrifugendaten& device);
void checkTemperature(TFieldbusRunLinks& links, tZentrifugendaten& device);
bool isTemperatureAcceptable(TFieldbusRunLinks& links, tZentrifugendaten& device);
bool checkPretemperature(TFieldbusRunLinks& links, tZentrifugendaten& device);
bool checkHoldSpeed(TFieldbusRunLinks& links, tZentrifugendaten& device);
void checkRunTime(TFieldbusRunLinks& links, tZentrifugendaten& device);
bool isHoldEndReached(const tZentrifugendaten& device);
bool checkAccelerationProfile(TFieldbusRunLinks& links, tZentrifugendaten& device);
bool checkBrakingProfile(TFieldbusRunLinks& links, tZentrifugendaten& device);

// For the device windows.
qint32 getRemainingRunTime(TFieldbusRunLinks& links, const tZentrifugendaten& device, qint32 defaultSeconds);
qint32 getRunProgressPercent(TFieldbusRunLinks& links, const tZentrifugendaten& device);
double getAccelerationTimeShare(const tZentrifugendaten& device);

// Supporting operations over the run's loaded speed-profile records (0 without one).
// Seconds from standstill up to the speed, rounded, and the ACE gathered on the way.
qint32 accelerationTime(const tZentrifugendaten& device, double speed);
double accelerationAce(const tZentrifugendaten& device, double speed);
// Seconds from the speed down to standstill, rounded.
qint32 brakingTime(const tZentrifugendaten& device, double speed);
// Tenths of a second from one speed sample to a later one (indices from 1); the device's
// time stamps are a 16-bit counter.
qint32 sampleTimeDifference(const tZentrifugendaten& device, int from, int to);

// ---------------------------------------------------------------------------------------
// Barcode processing: what was scanned or typed at a centrifuge, by its run-cycle step.
// ---------------------------------------------------------------------------------------

// The special barcodes by the code that checkSpecialBarcode returns; the flag that lets
// code c pass is bit c - 1 of its `allowed` argument.
enum SpecialBarcode : int
{
    sbNoSpecialBarcode = 0,
    sbEnd = 1,            // "ENDE"
    sbAbort = 2,          // "ABBR"
    sbRepeatRun = 3,      // "WDHL"
    sbPretemperature = 4, // "PTMP"
    sbTestRun = 5,        // "TEST"
    sbNoProduct = 6,      // "NONE"
    sbUnload = 7,         // "$UNL$"
    sbQcRun = 8,          // "QCRUN"
    sbAcknowledge = 9,    // "ACKN"
};

constexpr quint32 specialBarcodeFlag(int code)
{
    return 1u << (code - 1);
}

// Whatever was scanned at the device, by the record's run-cycle step.
void processDeviceBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device);
// A barcode typed at the PC; bagIndex -1 for none.  True when it was taken.
bool applyManualBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device, int bagIndex,
                        const QByteArray& text);
void removeBagAt(tZentrifugendaten& device, int index);
void clearBagResultCode(tZentrifugendaten& device, int index);
// The code of the last special barcode the current barcode matches, 0 for none; a match
// whose flag is not in `allowed` is answered with its display text and "nicht erlaubt!".
int checkSpecialBarcode(TFieldbusRunLinks& links, tZentrifugendaten& device, quint32 allowed);
// Whether the run's product may run on this centrifuge; kind 10 follows the result.
bool checkProductSetup(TFieldbusRunLinks& links, tZentrifugendaten& device);
// "=", a donation number of 13 characters and two digits that carry the number's
// ISO/IEC 7064 MOD 37-2 check character plus 60.
bool checkBagCodeISBT128(const QByteArray& barcode);
