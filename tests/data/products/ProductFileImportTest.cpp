// Old product files (".par") of every version, written here from the record layouts, read
// into the working copy of an editing phase.
#include "tests/support/LegacyRecordBytes.h"
#include "tests/support/ProductsFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <map>

namespace {

// The fields of versions 1 to 6, with their offsets in the versions that carry them.
enum class Field
{
    Barcode,
    Name,
    Description,
    // Only version 6 has this field, at offset 97. The skip test writes 0.5 there, or at 105, to
    // mark a record unused.
    ZeroValues,
    SetupCode,
    Acceleration,
    Deceleration,
    SpeedRpm,
    SpeedRcf,
    RunTime,
    Delay,
    Temperature,
    DeltaTemp,
    P1Time,
    P1TempHi,
    P1TempLo,
    // This is the first of twelve consecutive speed limits. They are one byte each in versions 1
    // to 3 and four bytes each from version 4 on.
    SpeedLimits,
    P2TimeHi,
    P2TimeLo,
    P2TempHi,
    P2TempLo,
    P3Time,
    P3TempHi,
    P3TempLo,
};

// Sizes in bytes for versions 1 to 7. The test files are made of two or three such records of one
// version placed back to back.
const std::map<int, int> recordSizes{{1, 139}, {2, 159}, {3, 181}, {4, 246}, {5, 251}, {6, 270}, {7, 592}};

// One row per field, one column per version 1 to 6; -1 where the version has no such field.
const std::map<Field, std::array<int, 6>> offsets{
    {Field::Barcode, {1, 1, 1, 1, 1, 5}},
    {Field::Name, {12, 32, 34, 34, 34, -1}},
    {Field::Description, {21, 41, 43, 43, 43, 38}},
    {Field::ZeroValues, {-1, -1, -1, -1, -1, 97}},
    {Field::SetupCode, {-1, -1, -1, 94, 94, 113}},
    {Field::Acceleration, {53, 73, 95, 102, 107, 126}},
    {Field::Deceleration, {54, 74, 96, 106, 111, 130}},
    {Field::SpeedRpm, {63, 83, 105, 110, 115, 134}},
    {Field::SpeedRcf, {-1, -1, -1, 114, 119, 138}},
    {Field::RunTime, {83, 103, 125, 118, 123, 142}},
    {Field::Delay, {-1, -1, -1, 122, 127, 146}},
    {Field::Temperature, {103, 123, 145, 126, 131, 150}},
    {Field::DeltaTemp, {105, 125, 147, 130, 135, 154}},
    {Field::P1Time, {107, 127, 149, 134, 139, 158}},
    {Field::P1TempHi, {109, 129, 151, 138, 143, 162}},
    {Field::P1TempLo, {111, 131, 153, 146, 151, 170}},
    {Field::SpeedLimits, {113, 133, 155, 154, 159, 178}},
    {Field::P2TimeHi, {125, 145, 167, 202, 207, 226}},
    {Field::P2TimeLo, {127, 147, 169, 206, 211, 230}},
    {Field::P2TempHi, {129, 149, 171, 210, 215, 234}},
    {Field::P2TempLo, {131, 151, 173, 218, 223, 242}},
    {Field::P3Time, {133, 153, 175, 226, 231, 250}},
    {Field::P3TempHi, {135, 155, 177, 230, 235, 254}},
    {Field::P3TempLo, {137, 157, 179, 238, 243, 262}},
};

// Covers versions 1 to 6 only, since version 7's positions are literals. For example, RunTime in
// version 4 reads column 3, which is 118. A -1 is returned unchanged, so callers test for it, as
// the Name check below does.
int offsetOf(Field field, int version)
{
    return offsets.at(field)[std::size_t(version - 1)];
}

// Setup code 25 is the Tarvex S with rotor RX-A1 and no bucket.
constexpr int tarvexSetupCode = 25;
// These are the ids the import is expected to give a setup of code 25.
constexpr qint64 tarvexS = 5;
constexpr qint64 rotorRxA1 = 9;
// A value that only version 7 carries, and that must come back unchanged after import and commit.
constexpr quint32 aceValue = 8060931;

// For example, version 3 and record 2 give PAR3-2, so a record read into the wrong entry shows up.
QByteArray barcodeOf(int version, int record)
{
    return "PAR" + QByteArray::number(version) + '-' + QByteArray::number(record);
}

// Distinct values, so that a field read from another's offset shows; the description holds a
// character beyond ASCII.
QByteArray recordOfVersions1To6(int version, int record)
{
    TLegacyRecordBytes bytes(recordSizes.at(version), quint8(version));
    const auto at = [&](Field field) { return offsetOf(field, version); };
    bytes.textAt(at(Field::Barcode), barcodeOf(version, record));
    // Version 6 has no name. Its entries are then expected to carry the barcode as screen name.
    if (at(Field::Name) >= 0)
        bytes.textAt(at(Field::Name), "Alt" + QByteArray::number(record));
    bytes.textAt(at(Field::Description), "K\xFChl " + QByteArray::number(version));
    // Versions 1 to 3 hold single bytes and 16-bit numbers, with signed temperature and delta.
    // They have no setup code, RCF or delay, so those stay zero.
    if (version <= 3) {
        // Deceleration is stored as 13 here, yet the step checks expect 3, so the byte read from
        // these versions comes out 10 lower.
        bytes.byteAt(at(Field::Acceleration), 7).byteAt(at(Field::Deceleration), 13);
        bytes.numberAt<quint16>(at(Field::SpeedRpm), 3210).numberAt<quint16>(at(Field::RunTime), 600);
        bytes.numberAt<qint16>(at(Field::Temperature), -4).numberAt<qint16>(at(Field::DeltaTemp), 3);
        bytes.numberAt<quint16>(at(Field::P1Time), 301);
        bytes.byteAt(at(Field::P1TempHi), 11).byteAt(at(Field::P1TempLo), 12);
        // Twelve limit bytes holding 21 to 32, one after another.
        for (int i = 0; i < 12; ++i)
            bytes.byteAt(at(Field::SpeedLimits) + i, quint8(21 + i));
        bytes.numberAt<quint16>(at(Field::P2TimeHi), 41).numberAt<quint16>(at(Field::P2TimeLo), 42);
        bytes.byteAt(at(Field::P2TempHi), 43).byteAt(at(Field::P2TempLo), 44);
        bytes.numberAt<quint16>(at(Field::P3Time), 302);
        bytes.byteAt(at(Field::P3TempHi), 45).byteAt(at(Field::P3TempLo), 46);
        return bytes.bytes;
    }
    // From version 4 on, every number is a 32-bit value at its field's offset.
    const std::pair<Field, qint32> numbers[] = {
        {Field::SetupCode, tarvexSetupCode},
        {Field::Acceleration, 7},
        {Field::Deceleration, 3},
        {Field::SpeedRpm, 3210},
        {Field::SpeedRcf, 1234},
        {Field::RunTime, 600},
        {Field::Delay, 5},
        {Field::Temperature, -4},
        {Field::DeltaTemp, 3},
        {Field::P1Time, 301},
        {Field::P1TempHi, 11},
        {Field::P1TempLo, 12},
        {Field::P2TimeHi, 41},
        {Field::P2TimeLo, 42},
        {Field::P2TempHi, 43},
        {Field::P2TempLo, 44},
        {Field::P3Time, 302},
        {Field::P3TempHi, 45},
        {Field::P3TempLo, 46},
    };
    for (const auto& [field, value] : numbers)
        bytes.int32At(at(field), value);
    // Limit i sits at SpeedLimits + 4 * i. In version 4 that runs from 154 to 198, ending just
    // before P2TimeHi at 202.
    for (int i = 0; i < 12; ++i)
        bytes.int32At(at(Field::SpeedLimits) + 4 * i, 21 + i);
    return bytes.bytes;
}

QByteArray recordOfVersion7(int record)
{
    // Version 7 has no column in the offsets table, so its positions are written here as literals.
    TLegacyRecordBytes bytes(recordSizes.at(7), 7);
    bytes.textAt(9, barcodeOf(7, record)).textAt(42, "K\xFChl 7").int32At(179, tarvexSetupCode);
    // Read as acceleration 7, deceleration 3, rpm, rcf, run time 600, delay 5, ace, temperature
    // -4, delta 3, under 2, over 30 and brake-off 500, which are the values expectStepOf looks
    // for.
    const qint32 steps[] = {7, 3, 3210, 1234, 600, 5, qint32(aceValue), -4, 3, 2, 30, 500};
    for (int i = 0; i < 12; ++i)
        bytes.int32At(439 + 4 * i, steps[i]);
    // Slow start, slow stop, delay, RCF, ACE, delta, under, over, brake-off; any non-zero
    // byte sets a flag.
    const quint8 flags[] = {1, 0, 2, 1, 1, 1, 0, 1, 1};
    // The nine flag bytes start at 487, that is 439 + 12 * 4, just past the step values. The 2 at
    // delay still reads as set, and the zeros leave slow stop and under temperature off.
    for (int i = 0; i < 9; ++i)
        bytes.byteAt(487 + i, flags[i]);
    // Twenty-four limits 101 to 124 from 496, that is 487 + 9. They end exactly at the record
    // size: 496 + 96 = 592.
    for (int i = 0; i < 24; ++i)
        bytes.int32At(496 + 4 * i, 101 + i);
    return bytes.bytes;
}

QByteArray fixtureRecord(int version, int record)
{
    return version == 7 ? recordOfVersion7(record) : recordOfVersions1To6(version, record);
}

// The twelve limit bytes 21 to 32 must land in the P2 speed fields in order. The two ACE limits,
// which these versions lack, stay zero.
void expectLimitsOfVersions1To6(const TLimitsInformation& limits)
{
    const TLimitsInformation& l = limits;
    EXPECT_EQ((std::vector<qint32>{l.P1_TIME, l.P1_TEMP_HI, l.P1_TEMP_LO}),
              (std::vector<qint32>{301, 11, 12}));
    EXPECT_EQ((std::vector<qint32>{l.P2_ACC_SPEED_HI_ABS, l.P2_ACC_SPEED_HI_REL, l.P2_ACC_SPEED_LO_ABS,
                                   l.P2_ACC_SPEED_LO_REL, l.P2_HLD_SPEED_HI_ABS, l.P2_HLD_SPEED_HI_REL,
                                   l.P2_HLD_SPEED_LO_ABS, l.P2_HLD_SPEED_LO_REL, l.P2_DEC_SPEED_HI_ABS,
                                   l.P2_DEC_SPEED_HI_REL, l.P2_DEC_SPEED_LO_ABS, l.P2_DEC_SPEED_LO_REL}),
              (std::vector<qint32>{21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}));
    EXPECT_EQ((std::vector<qint32>{l.P2_TIME_HI_ABS, l.P2_TIME_LO_ABS, l.P2_TEMP_HI, l.P2_TEMP_LO, l.P3_TIME,
                                   l.P3_TEMP_HI, l.P3_TEMP_LO}),
              (std::vector<qint32>{41, 42, 43, 44, 302, 45, 46}));
    EXPECT_EQ(l.P2_ACE_HI_ABS, 0u);
    EXPECT_EQ(l.P2_ACE_LO_ABS, 0u);
}

void expectLimitsOfVersion7(const TLimitsInformation& l)
{
    // Collected as 64-bit values, so the unsigned ACE limits compare in the same vector as the
    // signed limits. The order matches the fixture's 24 values.
    const std::vector<qint64> read{l.P1_TIME,
                                   l.P1_TEMP_HI,
                                   l.P1_TEMP_LO,
                                   l.P2_ACC_SPEED_HI_ABS,
                                   l.P2_ACC_SPEED_HI_REL,
                                   l.P2_ACC_SPEED_LO_ABS,
                                   l.P2_ACC_SPEED_LO_REL,
                                   l.P2_HLD_SPEED_HI_ABS,
                                   l.P2_HLD_SPEED_HI_REL,
                                   l.P2_HLD_SPEED_LO_ABS,
                                   l.P2_HLD_SPEED_LO_REL,
                                   l.P2_DEC_SPEED_HI_ABS,
                                   l.P2_DEC_SPEED_HI_REL,
                                   l.P2_DEC_SPEED_LO_ABS,
                                   l.P2_DEC_SPEED_LO_REL,
                                   l.P2_TIME_HI_ABS,
                                   l.P2_TIME_LO_ABS,
                                   l.P2_ACE_HI_ABS,
                                   l.P2_ACE_LO_ABS,
                                   l.P2_TEMP_HI,
                                   l.P2_TEMP_LO,
                                   l.P3_TIME,
                                   l.P3_TEMP_HI,
                                   l.P3_TEMP_LO};
    std::vector<qint64> expected;
    for (int i = 0; i < 24; ++i)
        expected.push_back(101 + i);
    EXPECT_EQ(read, expected);
}

// RCF and delay come only from version 4 on, and ACE, under and over temperature and brake-off
// only from version 7. Delta is expected active in every version.
void expectStepOf(int version, const TSettingsInformation& step)
{
    EXPECT_EQ(step.ACCELERATION, 7);
    EXPECT_EQ(step.DECELERATION, 3);
    EXPECT_EQ(step.SPEED_RPM, 3210);
    EXPECT_EQ(step.RUNTIME, 600);
    EXPECT_EQ(step.TEMPERATURE, -4);
    EXPECT_EQ(step.DELTA_TEMP, 3);
    EXPECT_TRUE(step.isDeltaTempActive());
    EXPECT_EQ(step.SPEED_RCF, version >= 4 ? 1234 : 0);
    EXPECT_EQ(step.DELAY, version >= 4 ? 5 : 0);
    EXPECT_EQ(step.isDelayActive(), version >= 4);
    EXPECT_FALSE(step.isHoldModeActive()) << "never taken from a file";
    EXPECT_FALSE(step.isAtSpeedTimerActive()) << "never taken from a file";
    const bool v7 = version == 7;
    EXPECT_EQ(step.ACE_VALUE, v7 ? aceValue : 0u);
    EXPECT_EQ(step.UNDER_TEMP, v7 ? 2 : 0);
    EXPECT_EQ(step.OVER_TEMP, v7 ? 30 : 0);
    EXPECT_EQ(step.BRAKE_OFF, v7 ? 500 : 0);
    // Only version 7 has flag bytes, so older versions expect every flag here off. Slow stop and
    // under temperature stay off in version 7 too, because their bytes are 0.
    EXPECT_EQ((std::vector<bool>{step.isSlowStartActive(), step.isSlowStopActive(), step.isRcfValueActive(),
                                 step.isAceValueActive(), step.isUnderTempActive(), step.isOverTempActive(),
                                 step.isBrakeOffActive()}),
              (std::vector<bool>{v7, false, v7, v7, false, v7, v7}));
}

class ProductFileImport : public ProductsTest
{
protected:
    // PRG1 is stored and loaded before the phase opens, so imported entries take the ids after it.
    void SetUp() override
    {
        ProductsTest::SetUp();
        existing = store(*product(QStringLiteral("PRG1"), QStringLiteral("Plasma")));
        ASSERT_TRUE(products.loadProducts());
        products.startEditing();
    }

    // Truncate replaces an earlier file of the same name, so each loop round reads only its own
    // contents.
    QString writeFile(const QByteArray& contents, const QString& name = QStringLiteral("products.par"))
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return fileName;
    }

    // The working entries behind the stored one, as the import appended them.
    std::vector<std::unique_ptr<TProductInformation>> imported()
    {
        std::vector<std::unique_ptr<TProductInformation>> entries;
        // Reads ids after the stored one until the first the working copy lacks, up to 19 entries.
        // The error from that failed read is cleared so that it never shows in
        // collectedErrorCodes.
        for (qint64 id = existing + 1; id < existing + 20; ++id) {
            auto entry = std::make_unique<TProductInformation>();
            entry->ID = id;
            if (!products.readEditProduct(*entry))
                break;
            entries.push_back(std::move(entry));
        }
        ProgramErrorHandler->clearErrors();
        return entries;
    }

    // The directory and its files are removed when the fixture is destroyed.
    QTemporaryDir dir;
    qint64 existing = 0;
};

TEST_F(ProductFileImport, EveryVersionReadsItsRecordsIntoTheWorkingCopy)
{
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        // A fresh phase per version keeps one version's entries out of the next version's count.
        products.startEditing();
        // Two records back to back check that the reader steps forward by this version's record
        // size.
        const QString file = writeFile(fixtureRecord(version, 1) + fixtureRecord(version, 2));
        ASSERT_TRUE(products.importProductFile(file)) << ::testing::PrintToString(collectedErrorCodes());

        const auto entries = imported();
        ASSERT_EQ(entries.size(), 2u);
        for (int record = 1; record <= 2; ++record) {
            const TProductInformation& product = *entries[std::size_t(record - 1)];
            const QString barcode = QString::fromLatin1(barcodeOf(version, record));
            EXPECT_EQ(product.BARCODE, barcode);
            EXPECT_EQ(product.SCREEN_NAME, version <= 5 ? QStringLiteral("Alt%1").arg(record) : barcode);
            EXPECT_EQ(product.DESCRIPTION, QStringLiteral("Kühl %1").arg(version));
            EXPECT_TRUE(product.isActive());
            EXPECT_EQ(product.COLOR_CODE, TProductInformation::noColor);
            // Imported entries have no stored parts yet, so all three part ids stay 0 until a
            // commit.
            EXPECT_EQ((std::vector<qint64>{product.SETUP_ID, product.SETTINGS_ID, product.LIMITS_ID}),
                      (std::vector<qint64>{0, 0, 0}));
            const TSetupInformation& setup = product.getSetup();
            // Versions 1 to 3 carry no setup code and get the Velocor K4 setup. Later versions get
            // the setup of code 25.
            const bool legacyDefault = version <= 3;
            EXPECT_EQ(setup.DEVICETYPE_ID, legacyDefault ? velocorK4 : tarvexS);
            EXPECT_EQ(setup.ROTORTYPE_ID, legacyDefault ? rotor3149 : rotorRxA1);
            EXPECT_EQ(setup.BUCKETTYPE_ID, legacyDefault ? bucket8205 : 0);
            EXPECT_EQ(setup.EMULATIONTYPE_ID, 0);
            ASSERT_EQ(product.getSettingsCount(), 1);
            expectStepOf(version, *product.getSettings(0));
            if (version == 7)
                expectLimitsOfVersion7(product.getLimits());
            else
                expectLimitsOfVersions1To6(product.getLimits());
        }
    }
    // Importing alone leaves the table at its single stored product.
    EXPECT_EQ(countRows(QStringLiteral("PRODUCTS")), 1) << "the import writes nothing";
}

TEST_F(ProductFileImport, ImportedProductsAreWrittenByTheCommit)
{
    ASSERT_TRUE(products.importProductFile(writeFile(fixtureRecord(7, 1))));
    ASSERT_TRUE(products.commitEditing()) << ::testing::PrintToString(collectedErrorCodes());
    TProductInformation written;
    written.ID = products.getProductIdByBarcode(QStringLiteral("PAR7-1"));
    ASSERT_TRUE(products.getProduct(written));
    EXPECT_EQ(written.getSettings(0)->ACE_VALUE, aceValue);
    // 124 is the last of the 24 version 7 limits, which shows that all of them reached the
    // database.
    EXPECT_EQ(written.getLimits().P3_TEMP_LO, 124);
    EXPECT_EQ(written.getSetup().DEVICETYPE_ID, tarvexS);
}

TEST_F(ProductFileImport, UnusedRecordsAreSkipped)
{
    struct Case
    {
        int version;
        std::function<void(QByteArray&)> unmark;
    };
    const auto clearName = [](int version) {
        // Sets the name's length byte to 0, so the name reads as empty.
        return [version](QByteArray& record) { record[offsetOf(Field::Name, version)] = 0; };
    };
    const auto setValue = [](int offset) {
        // The fixture leaves zero at these offsets, and a 0.5 written as an 8-byte float at either
        // one is expected to mark the record unused.
        return [offset](QByteArray& record) { TLegacyRecordBytes::float64Into(record, offset, 0.5); };
    };
    const Case cases[] = {{1, clearName(1)},  {2, clearName(2)},  {3, clearName(3)},
                          {4, clearName(4)},  {5, clearName(5)},  {6, setValue(97)},
                          {6, setValue(105)}, {7, setValue(155)}, {7, setValue(167)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        products.startEditing();
        QByteArray unused = fixtureRecord(c.version, 1);
        c.unmark(unused);
        // The unused record comes first, so the reader must skip it and go on to record 2.
        ASSERT_TRUE(products.importProductFile(writeFile(unused + fixtureRecord(c.version, 2))));
        const auto entries = imported();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]->BARCODE, QString::fromLatin1(barcodeOf(c.version, 2)));
    }
}

TEST_F(ProductFileImport, AStoredDecelerationByteOfTenIsZero)
{
    QByteArray record = fixtureRecord(2, 1);
    // Version 2 holds deceleration as a byte. A byte of 10 is expected to read as 0, just as the
    // fixture's 13 reads as 3.
    record[offsetOf(Field::Deceleration, 2)] = 10;
    ASSERT_TRUE(products.importProductFile(writeFile(record)));
    const auto entries = imported();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->getSettings(0)->DECELERATION, 0);
}

TEST_F(ProductFileImport, ARecordThatIsNotUniqueIsLeftOut)
{
    QByteArray clash = fixtureRecord(1, 2);
    // Record 2 is given the stored product's barcode, so it clashes while records 1 and 3 do not.
    TLegacyRecordBytes::textInto(clash, offsetOf(Field::Barcode, 1), "PRG1");
    ASSERT_TRUE(products.importProductFile(writeFile(fixtureRecord(1, 1) + clash + fixtureRecord(1, 3))))
        << "each add clears the collector: only the last record's check counts";
    // Records 1 and 3 are imported, and the clashing record is left out.
    EXPECT_EQ(imported().size(), 2u);

    products.startEditing();
    // When the clash is the last record, its code remains and the import reports failure, yet
    // record 1 stays in the working copy.
    EXPECT_FALSE(products.importProductFile(writeFile(fixtureRecord(1, 1) + clash)));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{pmeBarcodeUsed});
    EXPECT_EQ(imported().size(), 1u);
}

// A setup code is checked before it is computed with: a code no old file had, however far
// out, names no setup.
TEST_F(ProductFileImport, AnUnknownSetupCodeNamesNoSetup)
{
    // The two ends of the 32-bit range, next to 0 and 30, must each leave all three setup ids at
    // 0.
    for (const qint32 code :
         {std::numeric_limits<qint32>::min(), 0, 30, std::numeric_limits<qint32>::max()}) {
        for (const int version : {4, 7}) {
            SCOPED_TRACE(testing::Message() << "code " << code << ", version " << version);
            QByteArray record = fixtureRecord(version, 1);
            // Version 7 keeps its setup code at 179, outside the offsets table.
            TLegacyRecordBytes::int32Into(record, version == 7 ? 179 : offsetOf(Field::SetupCode, version),
                                          code);
            products.startEditing();
            ASSERT_TRUE(products.importProductFile(writeFile(record)));
            const auto entries = imported();
            ASSERT_EQ(entries.size(), 1u);
            const TSetupInformation& setup = entries.front()->getSetup();
            EXPECT_EQ((std::vector<qint64>{setup.DEVICETYPE_ID, setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID}),
                      (std::vector<qint64>{0, 0, 0}));
        }
    }
}

TEST_F(ProductFileImport, BrokenFilesGiveTheirCodeAndKeepWhatWasRead)
{
    QByteArray wideBarcode = fixtureRecord(4, 2);
    // Version 4's barcode field runs from 1 up to the name at 34, so a length byte of 33 claims
    // one byte past the 32 after it.
    wideBarcode[offsetOf(Field::Barcode, 4)] = char(33);
    QByteArray wideName = fixtureRecord(3, 2);
    // Version 3's name runs from 34 to 42, before the description at 43, so a length byte of 9
    // claims one byte past its 8 characters.
    wideName[offsetOf(Field::Name, 3)] = char(9);
    struct Case
    {
        const char* name;
        QByteArray contents;
        int code;
        std::size_t kept;
    };
    // A bad version byte keeps nothing. A fault in the second record keeps the first record in the
    // working copy.
    const Case cases[] = {
        {"version 0", fixtureRecord(1, 1).replace(0, 1, QByteArray(1, '\0')), pmeUnknownFileVersion, 0},
        {"version 8", QByteArray(139, '\x08'), pmeUnknownFileVersion, 0},
        {"ends inside the second record", fixtureRecord(5, 1) + fixtureRecord(5, 2).left(200),
         pmeFileUnreadable, 1},
        {"barcode length byte wider than its field", fixtureRecord(4, 1) + wideBarcode, pmeFileUnreadable, 1},
        {"name length byte wider than its field", fixtureRecord(3, 1) + wideName, pmeFileUnreadable, 1},
        {"empty file", QByteArray(), pmeFileUnreadable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        products.startEditing();
        const QString file = writeFile(c.contents);
        EXPECT_FALSE(products.importProductFile(file));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        EXPECT_EQ(imported().size(), c.kept);
    }

    // A missing file gives the unreadable-file code, with the manager as context and the file path
    // as detail.
    products.startEditing();
    const QString missing = dir.filePath(QStringLiteral("missing.par"));
    EXPECT_FALSE(products.importProductFile(missing));
    TProgramErrorObject error;
    ASSERT_TRUE(ProgramErrorHandler->getFirstError(error));
    EXPECT_EQ(error.code, pmeFileUnreadable);
    EXPECT_EQ(error.context, QStringLiteral("TProductManager"));
    EXPECT_EQ(error.detail, missing);
}

TEST_F(ProductFileImport, IsRefusedOutsideAnEditingPhase)
{
    const QString file = writeFile(fixtureRecord(1, 1));
    // Outside a phase the import is refused with its own code.
    products.cancelEditing();
    EXPECT_FALSE(products.importProductFile(file));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{pmeImportWithoutEditing});

    // With no product stored at all, as in a new installation, the phase takes the file.
    tamper(QStringLiteral("DELETE FROM PRODUCTS"));
    // Reloading after the delete means the new phase starts from an empty product list.
    ASSERT_TRUE(products.loadProducts());
    products.startEditing();
    EXPECT_TRUE(products.importProductFile(file)) << collectedErrorCodes().front();
    QStringList lines;
    products.getEditListLines(lines);
    // Only the imported record has a line, because no stored product remains.
    EXPECT_EQ(lines.size(), 1);
}

} // namespace
