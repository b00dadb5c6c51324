/*
 * Tests the unit conversions: packed ACE values to text and to doubles, the RCF computed from
 * speed and radius, the software-compatibility check on the software id text, and looking up a
 * device's answer texts by bus address.
 */
#include "tests/comm/centrifuge/CentrifugeFixture.h"

#include "comm/Net_util.h"

namespace {

// Puts the mantissa in the high word and the exponent in the low word, so 123 and 5 pack to
// 0x007B0005.
quint32 packAce(quint16 mantissa, quint16 exponent)
{
    return quint32(mantissa) << 16 | exponent;
}

} // namespace

TEST(AceValues, TextAndValueOfPackedAce)
{
    struct AceCase
    {
        quint16 mantissa;
        quint16 exponent;
        const char* text;
        double value;
    };
    // The mantissa is read as hundredths and the exponent is printed with at least two digits. So
    // 123 and 5 give "1.23e05", 5 and 12 give "0.05e12" (5e10), and a mantissa above 999 keeps its
    // extra digits, as in "655.35e105".
    const AceCase cases[] = {
        {123, 5, "1.23e05", 1.23e5}, {100, 0, "1.00e00", 1.0}, {5, 12, "0.05e12", 5e10},
        {999, 9, "9.99e09", 9.99e9}, {0, 3, "0.00e03", 0.0},   {65535, 105, "655.35e105", 655.35e105},
    };
    for (const AceCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(aceValueToText(packAce(c.mantissa, c.exponent)), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(decodeAceValue(packAce(c.mantissa, c.exponent)), c.value);
    }
}

TEST(Rcf, FromSpeedAndRadius)
{
    struct RcfCase
    {
        quint16 rpm;
        quint16 radius;
        bool highResolution;
        quint16 rcf;
    };
    // The results are rounded to the nearest whole number: 5312.7 gives 5313 and 201.24 gives 201.
    // With the high-resolution flag, a radius of 2970 gives the same value as 297. A result too
    // large for a word stays at 65535.
    const RcfCase cases[] = {
        {3000, 297, false, 2988},                               // 297 * 9 000 000 * 1.118 / 10^6 = 2988.4
        {3000, 2970, true, 2988},                               // the radius in tenths of a millimetre
        {4000, 297, false, 5313},                               // 5312.7
        {1000, 180, false, 201},                                // 201.24
        {0, 297, false, 0},       {65535, 65535, false, 65535}, // beyond a word
    };
    tZentrifugendaten record;
    for (const RcfCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rpm << " rpm, radius " << c.radius);
        record.deviceConfig.setHighresRadius(c.highResolution);
        EXPECT_EQ(computeRcf(record, c.rpm, c.radius), c.rcf);
    }
}

TEST(SoftwareCompatibility, OnlyListedSoftwareBelowItsVersionIsIncompatible)
{
    struct SoftwareCase
    {
        const char* text;
        bool compatible;
    };
    // Only 0493 below version 30 and 0534 below version 6 are expected to fail. The version is
    // read as a number, so "V031" counts as 31. Other prefixes, a missing or lower-case separator,
    // a non-numeric version and the empty text all count as compatible.
    const SoftwareCase cases[] = {
        {"0493V29", false}, {"0493V30", true}, {"0493V031", true}, {"0534V05", false},
        {"0534V6", true},   {"0815V99", true}, {"0815V01", true},  {"0493", true},
        {"", true},         {"0493Vxx", true}, {"0493v01", true}, // the separator is an upper-case V
    };
    for (const SoftwareCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isSoftwareCompatible(c.text), c.compatible);
    }
}

TEST(DeviceList, AnswersOfTheDeviceAtAnAddress)
{
    // Two devices at addresses 3 and 12. An address with no device, and an empty list, give empty
    // text.
    tFieldbusDeviceList devices;
    for (const qint32 address : {3, 12}) {
        tZentrifugendaten& device = devices.emplace_back();
        device.busAddress = address;
        device.configurationText = "k" + QByteArray::number(address);
        device.softwareIdText = "0493V" + QByteArray::number(address);
    }
    EXPECT_EQ(getDeviceConfigurationText(devices, 12), "k12");
    EXPECT_EQ(getDeviceSoftwareIdText(devices, 3), "0493V3");
    EXPECT_EQ(getDeviceConfigurationText(devices, 4), "");
    EXPECT_EQ(getDeviceSoftwareIdText(tFieldbusDeviceList(), 3), "");
}
