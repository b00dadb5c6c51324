// The setup codes of old product and instrument files, translated through the generated
// template's catalogue.
#include "tests/data/setup/SetupFixture.h"

namespace {

// One code of the old files and the names of the device type, rotor and bucket it stands for.
struct LegacyCase
{
    int code;
    const char* deviceType;
    const char* rotorType;
    const char* bucketType; // "" for none
};

// Written out from the list of codes that old files use, not derived from the code.
const LegacyCase legacyCodes[] = {
    {1, "Velocor K2", "3151", ""},      {2, "Velocor K2", "3153", ""},
    {3, "Velocor K2", "3155", ""},      {4, "Velocor K2", "3157", "8207"},
    {5, "Velocor K2", "3157", "8209"},  {6, "Velocor K2", "3159", "8211"},
    {7, "Velocor K2", "3159", "8207"},  {8, "Velocor K2", "3159", "8209"},
    {9, "Velocor K2", "3161", ""},      {10, "Velocor K2", "3163", ""},
    {11, "Velocor K4", "3149", "8213"}, {12, "Velocor K4", "3149", "8215"},
    {13, "Velocor K4", "3149", "8217"}, {14, "Velocor K4", "3149", "8205"},
    {15, "Velocor K4", "3149", "8219"}, {16, "Velocor K4", "3149", "8221"},
    {17, "Velocor K4", "3149", "8223"}, {18, "Velocor K7", "3149", "8213"},
    {19, "Velocor K7", "3149", "8215"}, {20, "Velocor K7", "3149", "8217"},
    {21, "Velocor K7", "3149", "8205"}, {22, "Velocor K7", "3149", "8219"},
    {23, "Velocor K7", "3149", "8221"}, {24, "Velocor K7", "3149", "8223"},
    {25, "Tarvex S", "RX-A1", ""},      {26, "Tarvex S", "RX-B2", ""},
    {27, "Tarvex S", "RX-C3", ""},      {28, "Tarvex L", "RX-D4", ""},
    {29, "Tarvex X", "RX-E5", ""},
};

// Any emulation ID: the legacy codes name no emulation, so translation must hand this one back
// unchanged.
constexpr qint64 someEmulationType = 3;

class LegacySetupCodes : public TSetupFixture
{
protected:
    // The IDs of the catalogue rows with these names, read past the manager.
    qint64 idOf(const char* table, const char* name)
    {
        // An empty name stands for no bucket, whose expected ID is 0, so no row is searched.
        if (*name == '\0')
            return 0;
        TResultTable row = DatabaseFiles::select(
            files.path(QStringLiteral("Quorlane.data")),
            QStringLiteral("SELECT ID FROM %1 WHERE NAME = ?").arg(QLatin1String(table)),
            {QString::fromUtf8(name)});
        // Each catalogue name must appear exactly once, or the expected ID would be ambiguous.
        EXPECT_EQ(row.rowCount(), 1) << table << " " << name;
        row.moveFirst();
        // -1 when no row matches; no translated ID is compared equal to it, so the caller's
        // expectation fails as well.
        return row.eof() ? -1 : row.fieldAsInteger(QStringLiteral("ID"));
    }

    // Whether SETUP_TYPES holds a row with all three IDs; for a code without bucket that means a
    // row whose BUCKETTYPE_ID is 0, as idOf gives for the empty name.
    bool isSetupType(const TSetupInformation& setup)
    {
        TResultTable rows = DatabaseFiles::select(
            files.path(QStringLiteral("Quorlane.data")),
            QStringLiteral("SELECT ID FROM SETUP_TYPES WHERE DEVICETYPE_ID = ? AND ROTORTYPE_ID = ? "
                           "AND BUCKETTYPE_ID = ?"),
            {setup.DEVICETYPE_ID, setup.ROTORTYPE_ID, setup.BUCKETTYPE_ID});
        return rows.rowCount() > 0;
    }
};

TEST_F(LegacySetupCodes, EveryCodeResolvesToAnExistingCombination)
{
    for (const LegacyCase& c : legacyCodes) {
        SCOPED_TRACE(c.code);
        // The static name lookups need no database and must agree with the table row by row.
        EXPECT_EQ(TSetupManager::getLegacyDeviceModelName(c.code), QString::fromUtf8(c.deviceType));
        EXPECT_EQ(TSetupManager::getLegacyRotorName(c.code), QString::fromUtf8(c.rotorType));
        EXPECT_EQ(TSetupManager::getLegacyBucketName(c.code), QString::fromUtf8(c.bucketType));

        // Device, rotor and bucket start at 99, so a part the translation leaves unset shows as a
        // mismatch; the emulation must come out as it went in.
        TSetupInformation translated = setup(99, someEmulationType, 99, 99);
        setups.setSetupFromLegacyCode(c.code, translated);
        EXPECT_EQ(translated.DEVICETYPE_ID, idOf("DEVICE_TYPES", c.deviceType));
        EXPECT_EQ(translated.ROTORTYPE_ID, idOf("ROTOR_TYPES", c.rotorType));
        EXPECT_EQ(translated.BUCKETTYPE_ID, idOf("BUCKET_TYPES", c.bucketType));
        EXPECT_EQ(translated.EMULATIONTYPE_ID, someEmulationType);
        // A code without bucket leaves nothing behind in the collector for it.
        EXPECT_TRUE(ProgramErrorHandler->succeeded()) << firstCode();
        // What an old file meant must still be a product the program can run.
        EXPECT_TRUE(isSetupType(translated));
    }
}

TEST_F(LegacySetupCodes, OtherCodesNameNothing)
{
    // 0 and 30 lie just outside the 1 to 29 of the table, -1 is negative, and 0xFFFE is the mark
    // tested below as unused.
    for (int code : {0, 30, -1, 0xFFFE, 0xFFFF}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(TSetupManager::getLegacyDeviceModelName(code).isEmpty());
        EXPECT_TRUE(TSetupManager::getLegacyRotorName(code).isEmpty());
        EXPECT_TRUE(TSetupManager::getLegacyBucketName(code).isEmpty());
        // Nonzero start IDs show that an unknown code resets device, rotor and bucket to 0 while
        // keeping the emulation.
        TSetupInformation translated = setup(3, someEmulationType, 1, 1);
        setups.setSetupFromLegacyCode(code, translated);
        EXPECT_EQ(translated.DEVICETYPE_ID, 0);
        EXPECT_EQ(translated.ROTORTYPE_ID, 0);
        EXPECT_EQ(translated.BUCKETTYPE_ID, 0);
        EXPECT_EQ(translated.EMULATIONTYPE_ID, someEmulationType);
    }
}

TEST_F(LegacySetupCodes, OnlyTheNoSetupMarkIsUnused)
{
    // Only 0xFFFE counts as unused; codes that name nothing, such as 0, 30 and 0xFFFF, still count
    // as used.
    EXPECT_FALSE(TSetupManager::isLegacySetupCodeUsed(0xFFFE));
    for (int code : {0, 1, 29, 30, 0xFFFD, 0xFFFF})
        EXPECT_TRUE(TSetupManager::isLegacySetupCodeUsed(code)) << code;
}

TEST_F(LegacySetupCodes, DefaultSetupIsTheVelocorK4With3149And8205)
{
    // Only device 0 and the emulation are given; the default fills device, rotor and bucket with
    // the IDs of the names that legacy code 14 also stands for.
    TSetupInformation defaulted = setup(0, someEmulationType);
    setups.setDefaultLegacySetup(defaulted);
    EXPECT_EQ(defaulted.DEVICETYPE_ID, idOf("DEVICE_TYPES", "Velocor K4"));
    EXPECT_EQ(defaulted.ROTORTYPE_ID, idOf("ROTOR_TYPES", "3149"));
    EXPECT_EQ(defaulted.BUCKETTYPE_ID, idOf("BUCKET_TYPES", "8205"));
    EXPECT_EQ(defaulted.EMULATIONTYPE_ID, someEmulationType);
}

// A catalogue that lost a name translates that part to none and keeps the lookup's code.
TEST_F(LegacySetupCodes, ANameMissingFromTheCatalogueBecomesNone)
{
    // Code 21 stands for Velocor K7, rotor 3149 and bucket 8205; with the bucket renamed through
    // another connection, only the bucket part fails.
    change(QStringLiteral("UPDATE BUCKET_TYPES SET NAME = '8205-alt' WHERE NAME = '8205'"));
    TSetupInformation translated;
    setups.setSetupFromLegacyCode(21, translated);
    EXPECT_EQ(translated.DEVICETYPE_ID, idOf("DEVICE_TYPES", "Velocor K7"));
    EXPECT_EQ(translated.ROTORTYPE_ID, idOf("ROTOR_TYPES", "3149"));
    EXPECT_EQ(translated.BUCKETTYPE_ID, 0);
    // The bucket lookup's 10706 stays in the collector, the same code a bucket-ID lookup of an
    // unknown name leaves.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10706});
}

} // namespace
