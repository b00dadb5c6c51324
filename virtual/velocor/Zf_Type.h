#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The types and fixed tables of the virtual centrifuge: its parameters, the value map of
// the bus, the status bits, the states and the built-in speed curves.
namespace Velocor {

inline constexpr int parameterCount = 18;
inline constexpr int maxBusAddress = 30;

// Parameter numbers: the index of a value in the actual-value and set-value arrays.
enum TParameter : int
{
    pAccelerationProfile = 0,
    pBrakingProfile = 1,
    pRevolutions = 2,
    pRotorNumber = 3,
    pRotorRadius = 4,
    pCentrifugationTime = 5,
    pStartDelay = 6,
    pTemperature = 7,
    pDeltaTemperature = 8,
    pSystemCheckError = 9,
    pRotorIdentification = 10,
    pRcfValue = 11,
    pAccumulatedEffect = 12,
    pProgramNumber = 13,
    pBucketIdentification = 14,
    pUpperTemperatureLimit = 15,
    pLowerTemperatureLimit = 16,
    pBrakeOffSpeed = 17,
};

struct tParameter
{
    const char* name;
    int min;
    int max;
};

// Names and the limits that the set-value editor enforces.
inline constexpr std::array<tParameter, parameterCount> Parameter = {{
    {"Acceleration profile", 1, 9},
    {"Braking profile", 1, 9},
    {"Revolutions", 300, 5050},
    {"Rotor number", 0, 7},
    {"Rotor radius", 0, 790},
    {"Centrifugation time", 0, 5940},
    {"Start delay", 0, 5940},
    {"Temperature", -20, 40},
    {"Delta-Temperature", 0, 40},
    {"System Check Error", 0, 0},
    {"Rotor identification", 0, 0},
    {"RCF Value", 8, 12000},
    {"Accumulated centrifugal effect", 0, 0},
    {"Program number", 1, 30},
    {"Bucket identification", 0, 8861},
    {"Upper temperature limit", -20, 40},
    {"Lower temperature limit", -20, 40},
    {"Brake off speed", 0, 5000},
}};

// Value groups of the bus: 0 the actual values, 1 the set values.
inline constexpr int actualGroup = 0;
inline constexpr int setGroup = 1;
inline constexpr int valuesPerGroup = 14;

// Telegram index -> parameter number, per group; a group's change mask has one bit per index.
inline constexpr std::array<std::array<int, valuesPerGroup>, 2> Wertezuordnung = {{
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {0, 1, 2, 14, 4, 5, 6, 7, 8, 11, 15, 16, 12, 17},
}};

// The bits of the two status words. Status word 2 holds only "switched off" (0x4000),
// kept here in the upper half so that one set of named flags covers both words.
enum TStatusFlag : quint32
{
    sfLidLed = 0x0001,
    sfQuickStopLed = 0x0002,
    sfStartLed = 0x0004,
    sfStopLed = 0x0008,
    sfReaderLocked = 0x0080,
    sfReset = 0x0100,      // event
    sfSwitchedOn = 0x0200, // event
    sfReady = 0x0400,
    sfLidOpen = 0x0800,
    sfLidMoved = 0x1000, // event
    sfStartInhibited = 0x2000,
    sfUserBarcodeHidden = 0x4000,
    sfSwitchedOff = 0x4000u << 16,
};
Q_DECLARE_FLAGS(TStatusFlags, TStatusFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TStatusFlags)

inline constexpr TStatusFlags ledFlags{sfLidLed | sfQuickStopLed | sfStartLed | sfStopLed};
inline constexpr TStatusFlags eventFlags{sfReset | sfSwitchedOn | sfLidMoved};

enum class TState : quint8
{
    Off = 0,
    LidOpen = 1,
    Ready = 2,
    ReadyInhibited = 3,
    Accelerating = 4,
    Holding = 5,
    Braking = 6,
    BrakingInhibited = 7,
    QuickStop = 8,
};

// The model this program simulates.
inline constexpr const char* modelName = "Velocor K4";
inline constexpr const char* rotorName = "3149";
inline constexpr const char* bucketName = "8205";
inline constexpr int rotorRadius = 297; // mm
// Byte 1 bit 6: an RCF display is offered; byte 3 bit 0: times count in seconds, not minutes.
inline constexpr quint32 modelWord = 0x02003F04;
inline constexpr bool offersRcfDisplay = (modelWord >> 8) & 0x40;
inline constexpr bool timesInSeconds = (modelWord >> 24) & 0x01;

// ---------------------------------------------------------------------------------------
// The built-in speed curves. These rows are the one source of the speed profiles of this
// model: the profile files that the run checks read are derived from the same numbers.
//
// A curve is up to five segments; unused segments are all zero. Within a segment
//     speed (rpm) = slope * time + offset,   time in tenths of a second on the curve.
// An acceleration curve starts at 0 rpm at time 0 and each segment runs up to its speed
// bound, which it reaches at its time bound; a braking curve starts at 5500 rpm at time 0
// and each segment runs down to its speed bound. The last used segment carries the time
// bound 99999 (open end). Every curve is continuous (a segment starts, within 1 rpm, where
// the one before ended) and monotone (speed bounds and speeds rise along an acceleration
// curve and fall along a braking curve; time bounds rise). Profile 1 is the gentlest; a
// higher number accelerates or brakes harder, braking profile 9 is the quick stop.
// In a profile file these segments are the curve segments 1 to 5 of the record with the
// profile number (acceleration n) or 100 + n (braking n).
// ---------------------------------------------------------------------------------------
struct tProfilSegment
{
    float speedBound;
    float timeBound;
    float slope;
    float offset;
};

inline constexpr int segmentsPerProfile = 5;
inline constexpr int profileCount = 9;
using tProfil = std::array<tProfilSegment, segmentsPerProfile>;

inline constexpr std::array<tProfil, profileCount> Beschleunigungsprofile = {{
    /* 1 */ {{{252, 2520, 0.1f, 0},
              {350, 3170, 0.154f, -135.69f},
              {552, 3670, 0.4f, -916},
              {1002, 4007.5f, 1.333f, -4341.33f},
              {5500, 99999, 4.0f, -15028}}},
    /* 2 */
    {{{222, 1480, 0.15f, 0},
      {502, 2040, 0.5f, -518},
      {1002, 2440, 1.25f, -2048},
      {5500, 99999, 4.0f, -8758},
      {}}},
    /* 3 */
    {{{202, 1010, 0.2f, 0},
      {502, 1410, 0.75f, -555.5f},
      {1002, 1810, 1.25f, -1260.5f},
      {5500, 99999, 4.0f, -6238},
      {}}},
    /* 4 */
    {{{182, 728, 0.25f, 0},
      {502, 1128, 0.8f, -400.4f},
      {1002, 1528, 1.25f, -908},
      {5500, 99999, 4.0f, -5110},
      {}}},
    /* 5 */
    {{{153, 510, 0.3f, 0},
      {502, 859, 1.0f, -357},
      {1002, 1171.5f, 1.6f, -872.4f},
      {5500, 99999, 4.0f, -3684},
      {}}},
    /* 6 */
    {{{133, 380, 0.35f, 0},
      {502, 687.5f, 1.2f, -323},
      {1002, 937.5f, 2.0f, -873},
      {5500, 99999, 4.0f, -2748},
      {}}},
    /* 7 */
    {{{92, 230, 0.4f, 0},
      {502, 558, 1.25f, -195.5f},
      {1002, 808, 2.0f, -614},
      {5500, 99999, 4.0f, -2230},
      {}}},
    /* 8 */
    {{{122, 274.5f, 0.444f, 0},
      {502, 512, 1.6f, -317.2f},
      {1002, 762, 2.0f, -522},
      {5500, 99999, 4.0f, -2046},
      {}}},
    /* 9 */ {{{500, 250, 2.0f, 0}, {5500, 99999, 4.0f, -500}, {}, {}, {}}},
}};

inline constexpr std::array<tProfil, profileCount> Bremsprofile = {{
    /* 1 */ {{{3198, 863.25f, -2.667f, 5500},
              {1248, 2569.5f, -1.143f, 4184.57f},
              {748, 3944.5f, -0.364f, 2182.36f},
              {198, 8619.5f, -0.118f, 1212.06f},
              {0, 99999, -0.062f, 728.43f}}},
    /* 2 */
    {{{2198, 1238.25f, -2.667f, 5500},
      {998, 2438.25f, -1.0f, 3436.25f},
      {498, 3438.25f, -0.5f, 2217.13f},
      {148, 5188.25f, -0.2f, 1185.65f},
      {0, 99999, -0.1f, 666.83f}}},
    /* 3 */
    {{{1198, 1613.25f, -2.667f, 5500},
      {498, 2488.25f, -0.8f, 2488.6f},
      {148, 3888.25f, -0.25f, 1120.06f},
      {0, 99999, -0.125f, 634.03f},
      {}}},
    /* 4 */
    {{{648, 1819.5f, -2.667f, 5500},
      {398, 2132, -0.8f, 2103.6f},
      {48, 4232, -0.167f, 753.33f},
      {0, 99999, -0.111f, 518.22f},
      {}}},
    /* 5 */
    {{{548, 1857, -2.667f, 5500},
      {298, 2107, -1.0f, 2405},
      {48, 3357, -0.2f, 719.4f},
      {0, 99999, -0.12f, 450.84f},
      {}}},
    /* 6 */
    {{{448, 1894.5f, -2.667f, 5500},
      {248, 2054.5f, -1.25f, 2816.13f},
      {48, 2854.5f, -0.25f, 761.63f},
      {0, 99999, -0.15f, 476.18f},
      {}}},
    /* 7 */
    {{{398, 1913.25f, -2.667f, 5500},
      {198, 2038.25f, -1.6f, 3459.2f},
      {48, 2438.25f, -0.375f, 962.34f},
      {0, 99999, -0.2f, 535.65f},
      {}}},
    /* 8 */
    {{{298, 1950.75f, -2.667f, 5500}, {98, 2050.75f, -2.0f, 4199.5f}, {0, 99999, -0.25f, 610.69f}, {}, {}}},
    /* 9 */ {{{250, 1968.75f, -2.667f, 5500}, {0, 99999.25f, -0.8f, 1825}, {}, {}, {}}},
}};

inline constexpr int quickStopProfile = 9;

// The barcode reader's menu: groups of fixed barcodes, then the manual input.
struct tBarcodeGroup
{
    QString caption;
    QStringList barcodes;
};

QList<tBarcodeGroup> barcodeMenuGroups();
inline constexpr const char* manualBarcodeItem = "Manual barcode input";

} // namespace Velocor
