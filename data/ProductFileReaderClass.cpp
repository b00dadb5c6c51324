/*
 * Reads old fixed-size product records from layout tables. readFile checks the version byte and
 * steps through records of recordSize(version). It hands each record to the reader for its version
 * group, which fills a product from offsets in shortLayouts, longLayouts or the fixed version-7
 * offsets. The setup comes from the setup manager: the default setup for versions 1 to 3,
 * otherwise the one for a stored setup code. One product object is reused for every record, so
 * each record starts from clear(), and the record reader's first fault ends the whole file.
 */
#include "data/ProductFileReaderClass.h"

#include "data/LegacyRecordReaderClass.h"
#include "data/SetupManagerClass.h"

#include <array>

namespace {

// Versions outside 1 to lastVersion are answered with UnknownVersion before any record is read.
constexpr int lastVersion = 7;
constexpr int nameLength = 8;
constexpr int barcodeLength = 32;

// The twelve speed limits in the order every version stores them.
constexpr std::array<qint32 TLimitsInformation::*, 12> speedLimits{
    &TLimitsInformation::P2_ACC_SPEED_HI_ABS, &TLimitsInformation::P2_ACC_SPEED_HI_REL,
    &TLimitsInformation::P2_ACC_SPEED_LO_ABS, &TLimitsInformation::P2_ACC_SPEED_LO_REL,
    &TLimitsInformation::P2_HLD_SPEED_HI_ABS, &TLimitsInformation::P2_HLD_SPEED_HI_REL,
    &TLimitsInformation::P2_HLD_SPEED_LO_ABS, &TLimitsInformation::P2_HLD_SPEED_LO_REL,
    &TLimitsInformation::P2_DEC_SPEED_HI_ABS, &TLimitsInformation::P2_DEC_SPEED_HI_REL,
    &TLimitsInformation::P2_DEC_SPEED_LO_ABS, &TLimitsInformation::P2_DEC_SPEED_LO_REL};

// Where a version's limits lie; the twelve speed limits follow each other.
struct TLimitOffsets
{
    // Byte offsets inside one record; each version supplies its own values.
    int p1Time, p1TempHi, p1TempLo;
    // Offset of the first of the twelve; the rest follow at one byte (narrow) or four bytes (wide)
    // apart.
    int speedLimits;
    int p2TimeHi, p2TimeLo, p2TempHi, p2TempLo;
    int p3Time, p3TempHi, p3TempLo;
};

// Versions 1 to 3: numbers of one and two bytes, the default setup.
struct TShortLayout
{
    int size;
    int barcode, barcodeLength;
    int name;
    int description, descriptionLength;
    int acceleration, deceleration, speed, runTime, temperature, deltaTemperature;
    TLimitOffsets limits;
};

// The string offsets leave one byte more than each width. In version 1 the barcode at 1 with width
// 10 is followed by the name at 12, and the name of width 8 by the description at 21. In version 1
// the twelve one-byte speed limits from 113 fill bytes 113 to 124, so the next time lies at 125.
constexpr std::array<TShortLayout, 3> shortLayouts{{
    {139,
     1,
     10,
     12,
     21,
     31,
     53,
     54,
     63,
     83,
     103,
     105,
     {107, 109, 111, 113, 125, 127, 129, 131, 133, 135, 137}},
    {159,
     1,
     30,
     32,
     41,
     31,
     73,
     74,
     83,
     103,
     123,
     125,
     {127, 129, 131, 133, 145, 147, 149, 151, 153, 155, 157}},
    {181,
     1,
     32,
     34,
     43,
     51,
     95,
     96,
     105,
     125,
     145,
     147,
     {149, 151, 153, 155, 167, 169, 171, 173, 175, 177, 179}},
}};

// Versions 4 to 6: every number 32 bits wide, a setup code.
struct TLongLayout
{
    int size;
    int barcode;
    // -1: the version has none.
    int name;
    int description, descriptionLength;
    // Two floating-point values that must both be 0.0 for the record to count; -1: none.
    int zeroValues;
    int setupCode;
    int acceleration, deceleration, speedRpm, speedRcf, runTime, delay, temperature, deltaTemperature;
    TLimitOffsets limits;
};

// Version 6 does not give its description's width: it may fill the room up to the next
// field.
constexpr std::array<TLongLayout, 3> longLayouts{{
    {246,
     1,
     34,
     43,
     50,
     -1,
     94,
     102,
     106,
     110,
     114,
     118,
     122,
     126,
     130,
     {134, 138, 146, 154, 202, 206, 210, 218, 226, 230, 238}},
    {251,
     1,
     34,
     43,
     50,
     -1,
     94,
     107,
     111,
     115,
     119,
     123,
     127,
     131,
     135,
     {139, 143, 151, 159, 207, 211, 215, 223, 231, 235, 243}},
    {270,
     5,
     -1,
     38,
     58,
     97,
     113,
     126,
     130,
     134,
     138,
     142,
     146,
     150,
     154,
     {158, 162, 170, 178, 226, 230, 234, 242, 250, 254, 262}},
}};

// Version 7 has no table: its offsets are written out in readVersion7Record, and its 24 limits
// from 496 at four bytes each end exactly at 592.
constexpr int version7Size = 592;

// Only called after readFile has checked the version, so the index into either table is 0 to 2.
int recordSize(int version)
{
    if (version <= 3)
        return shortLayouts[std::size_t(version - 1)].size;
    if (version <= 6)
        return longLayouts[std::size_t(version - 4)].size;
    return version7Size;
}

// Two 8-byte floating-point fields; only exact zeros pass, so any other value marks the record as
// unused.
bool areBothZero(TLegacyRecordReader& reader, int offset, int secondOffset)
{
    return reader.readFloat64(offset) == 0.0 && reader.readFloat64(secondOffset) == 0.0;
}

// Versions 1 to 3 store the times in two bytes and the temperatures and speed limits in
// one; versions 4 to 6 store every limit in four.
void readLimits(TLegacyRecordReader& reader, const TLimitOffsets& at, bool wide, TLimitsInformation& limits)
{
    // Narrow times are unsigned 16-bit, so in versions 1 to 3 they are never negative.
    const auto time = [&](int offset) -> qint32 {
        return wide ? reader.readInt32(offset) : reader.readUInt16(offset);
    };
    // Narrow temperatures and speed limits are single unsigned bytes, 0 to 255.
    const auto small = [&](int offset) -> qint32 {
        return wide ? reader.readInt32(offset) : reader.readUInt8(offset);
    };
    limits.P1_TIME = time(at.p1Time);
    limits.P1_TEMP_HI = small(at.p1TempHi);
    limits.P1_TEMP_LO = small(at.p1TempLo);
    // Wide speed limits lie 4 bytes apart: in version 4 they start at 154 and fill 154 to 201, up
    // to p2TimeHi at 202.
    const int stride = wide ? 4 : 1;
    for (std::size_t i = 0; i < speedLimits.size(); ++i)
        limits.*speedLimits[i] = small(at.speedLimits + stride * int(i));
    limits.P2_TIME_HI_ABS = time(at.p2TimeHi);
    limits.P2_TIME_LO_ABS = time(at.p2TimeLo);
    limits.P2_TEMP_HI = small(at.p2TempHi);
    limits.P2_TEMP_LO = small(at.p2TempLo);
    limits.P3_TIME = time(at.p3Time);
    limits.P3_TEMP_HI = small(at.p3TempHi);
    limits.P3_TEMP_LO = small(at.p3TempLo);
}

} // namespace

// Records are read in file order until nextRecord finds no further full record of this version's
// size.
TProductFileReader::TResult
TProductFileReader::readFile(const QString& fileName,
                             const std::function<void(TProductInformation&)>& addProduct)
{
    TLegacyRecordReader reader;
    if (!reader.loadFile(fileName))
        return TResult::Unreadable;
    // A negative version means the version byte could not be read, which readFile reports as an
    // unreadable file, not as an unknown version.
    const int version = reader.readVersion();
    if (version < 0)
        return TResult::Unreadable;
    if (version < 1 || version > lastVersion)
        return TResult::UnknownVersion;
    TProductInformation product;
    // The product is declared once and reused, so each record must start from clear(). That call
    // also leaves exactly one cleared step, which the record readers take through getSettings(0).
    while (reader.nextRecord(recordSize(version))) {
        product.clear();
        bool used = false;
        if (version <= 3)
            used = readShortRecord(reader, version, product);
        else if (version <= 6)
            used = readLongRecord(reader, version, product);
        else
            used = readVersion7Record(reader, product);
        // A broken record is not handed out, not even the fields read before the fault.
        if (reader.failed())
            break;
        // An unused record is skipped quietly: it does not end the file and adds no error.
        if (used)
            addProduct(product);
    }
    // A fault on the last record still yields Unreadable, even though every earlier product was
    // already handed to addProduct.
    return reader.failed() ? TResult::Unreadable : TResult::Read;
}

bool TProductFileReader::readShortRecord(TLegacyRecordReader& reader, int version,
                                         TProductInformation& product) const
{
    // The name decides whether the record is used: an empty name ends the record before any other
    // field is read.
    const TShortLayout& at = shortLayouts[std::size_t(version - 1)];
    product.SCREEN_NAME = reader.readShortString(at.name, nameLength);
    if (product.SCREEN_NAME.isEmpty())
        return false;
    product.BARCODE = reader.readShortString(at.barcode, at.barcodeLength);
    product.DESCRIPTION = reader.readShortString(at.description, at.descriptionLength);
    // Versions 1 to 3 store no setup code, so every product from them gets the same default setup.
    setups.setDefaultLegacySetup(product.getSetup());

    TSettingsInformation& step = *product.getSettings(0);
    step.ACCELERATION = reader.readUInt8(at.acceleration);
    // The stored byte is shifted by 10: a stored 13 becomes 3, and a stored value below 10 comes
    // out negative.
    step.DECELERATION = reader.readUInt8(at.deceleration) - 10;
    step.SPEED_RPM = reader.readUInt16(at.speed);
    step.RUNTIME = reader.readUInt16(at.runTime);
    step.TEMPERATURE = reader.readInt16(at.temperature);
    step.DELTA_TEMP = reader.readInt16(at.deltaTemperature);
    // The flag follows the value, as these versions store no flags: a delta temperature of 0
    // leaves it off.
    step.setDeltaTempActive(step.DELTA_TEMP != 0);

    readLimits(reader, at.limits, false, product.getLimits());
    return true;
}

bool TProductFileReader::readLongRecord(TLegacyRecordReader& reader, int version,
                                        TProductInformation& product) const
{
    const TLongLayout& at = longLayouts[std::size_t(version - 4)];
    // Versions 4 and 5 mark a used record by a name; version 6 has none and uses its zero-valued
    // pair at 97 and 105 instead.
    if (at.name >= 0) {
        product.SCREEN_NAME = reader.readShortString(at.name, nameLength);
        if (product.SCREEN_NAME.isEmpty())
            return false;
    } else if (!areBothZero(reader, at.zeroValues, at.zeroValues + 8)) {
        return false;
    }
    product.BARCODE = reader.readShortString(at.barcode, barcodeLength);
    // Without a name the barcode is copied into the screen name. An empty barcode therefore yields
    // an empty screen name.
    if (at.name < 0)
        product.SCREEN_NAME = product.BARCODE;
    product.DESCRIPTION = reader.readShortString(at.description, at.descriptionLength);
    // The setup manager maps the stored 32-bit code onto the product's setup.
    setups.setSetupFromLegacyCode(reader.readInt32(at.setupCode), product.getSetup());

    TSettingsInformation& step = *product.getSettings(0);
    step.ACCELERATION = reader.readInt32(at.acceleration);
    step.DECELERATION = reader.readInt32(at.deceleration);
    step.SPEED_RPM = reader.readInt32(at.speedRpm);
    step.SPEED_RCF = reader.readInt32(at.speedRcf);
    step.RUNTIME = reader.readInt32(at.runTime);
    step.DELAY = reader.readInt32(at.delay);
    // Versions 4 to 6 store no delay flag, so a nonzero delay turns it on.
    step.setDelayActive(step.DELAY != 0);
    step.TEMPERATURE = reader.readInt32(at.temperature);
    step.DELTA_TEMP = reader.readInt32(at.deltaTemperature);
    step.setDeltaTempActive(step.DELTA_TEMP != 0);

    readLimits(reader, at.limits, true, product.getLimits());
    return true;
}

bool TProductFileReader::readVersion7Record(TLegacyRecordReader& reader, TProductInformation& product) const
{
    // The two 8-byte values at 155 and 163 lie just after the description; both must be zero for
    // the record to count.
    if (!areBothZero(reader, 155, 167))
        return false;
    // The barcode at 9 with width 32 leaves the description at 42.
    product.BARCODE = reader.readShortString(9, barcodeLength);
    product.SCREEN_NAME = product.BARCODE;
    // No width is given: the room up to the next field.
    product.DESCRIPTION = reader.readShortString(42, 112);
    setups.setSetupFromLegacyCode(reader.readInt32(179), product.getSetup());

    TSettingsInformation& step = *product.getSettings(0);
    step.ACCELERATION = reader.readInt32(439);
    step.DECELERATION = reader.readInt32(443);
    step.SPEED_RPM = reader.readInt32(447);
    step.SPEED_RCF = reader.readInt32(451);
    step.RUNTIME = reader.readInt32(455);
    step.DELAY = reader.readInt32(459);
    // The ACE value is read as a signed 32-bit word and reinterpreted bit for bit as unsigned.
    step.ACE_VALUE = quint32(reader.readInt32(463));
    step.TEMPERATURE = reader.readInt32(467);
    step.DELTA_TEMP = reader.readInt32(471);
    step.UNDER_TEMP = reader.readInt32(475);
    step.OVER_TEMP = reader.readInt32(479);
    step.BRAKE_OFF = reader.readInt32(483);
    // Version 7 stores every step flag as its own byte, nonzero meaning on, instead of deriving it
    // from a value.
    step.setSlowStartActive(reader.readUInt8(487) != 0);
    step.setSlowStopActive(reader.readUInt8(488) != 0);
    step.setDelayActive(reader.readUInt8(489) != 0);
    step.setRcfValueActive(reader.readUInt8(490) != 0);
    step.setAceValueActive(reader.readUInt8(491) != 0);
    step.setDeltaTempActive(reader.readUInt8(492) != 0);
    step.setUnderTempActive(reader.readUInt8(493) != 0);
    step.setOverTempActive(reader.readUInt8(494) != 0);
    step.setBrakeOffActive(reader.readUInt8(495) != 0);

    // The 24 limits in the column order of LIMITS, every 4 bytes.
    TLimitsInformation& limits = product.getLimits();
    // The limits run from 496 onward: 3 first-phase values, 12 speed limits, 2 times, 2 ACE
    // limits, 2 temperatures and 3 third-phase values, 24 in all.
    int offset = 496;
    const auto next = [&] {
        const qint32 value = reader.readInt32(offset);
        offset += 4;
        return value;
    };
    limits.P1_TIME = next();
    limits.P1_TEMP_HI = next();
    limits.P1_TEMP_LO = next();
    // The same member order as in readLimits, so every version fills the speed limits alike.
    for (qint32 TLimitsInformation::*limit : speedLimits)
        limits.*limit = next();
    limits.P2_TIME_HI_ABS = next();
    limits.P2_TIME_LO_ABS = next();
    // Only version 7 carries ACE limits; the other versions leave them as a cleared product has
    // them.
    limits.P2_ACE_HI_ABS = quint32(next());
    limits.P2_ACE_LO_ABS = quint32(next());
    limits.P2_TEMP_HI = next();
    limits.P2_TEMP_LO = next();
    limits.P3_TIME = next();
    limits.P3_TEMP_HI = next();
    limits.P3_TEMP_LO = next();
    return true;
}
