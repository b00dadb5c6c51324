/*
 * Tests TConfigurationHandler: the installation id, parsing of bag-code length lists, the JSON
 * bodies it builds for devices, which follow-up requests applyConfiguration makes for which
 * changes, and that applied or set values reach the configuration file in the local data folder.
 * apply copies the handler's current configuration with assign, edits the copy and applies it.
 * storedConfiguration reads the saved file into a fresh object, so tests can compare memory with
 * disk. TRecordedFollowUps records each callback by name in call order.
 */
#include "tests/data/confighandler/ConfigHandlerFixture.h"

#include <QLocale>
#include <QSysInfo>
#include <functional>
#include <set>

namespace {

class TRecordedFollowUps : public TConfigurationFollowUps
{
public:
    // Keeps the handler so that callbacks can read its configuration at the moment they are
    // called.
    explicit TRecordedFollowUps(const TConfigurationHandler& handler) : handler(handler) {}

    void requestGmpConfigUpdate() override { calls << "gmp"; }
    void requestBcrOptionsUpdate() override { calls << "bcr"; }
    void requestPinSetupUpdate() override { calls << "pin"; }
    void requestLockEventUpdate() override { calls << "lock"; }
    // The checks are set up on the new values.
    void initializeBarcodeLengthCheck() override
    {
        // Records the entry as the handler holds it during the call, which shows that the new
        // values are in place before the checks are set up.
        calls << "length:" + handler.getConfiguration().barcodeConfig.bagCodeSizeEntry;
    }
    void initializeBarcodeRegExCheck() override
    {
        calls << "regex:" + handler.getConfiguration().barcodeConfig.bagCodeRegExEntry;
    }
    void updatePasswordExpiry() override { calls << "expiry"; }

    QStringList calls;

private:
    const TConfigurationHandler& handler;
};

using TChange = std::function<void(TProgramConfiguration&)>;

// Tries every length from 0 to 299; the cases show that nothing above 255 is ever allowed.
std::set<int> allowedLengths(const TConfigurationHandler& handler)
{
    std::set<int> lengths;
    for (int length = 0; length < 300; ++length) {
        if (handler.isBagCodeSizeAllowed(length))
            lengths.insert(length);
    }
    return lengths;
}

} // namespace

class ConfigurationAccessTest : public ConfigHandlerTest
{
protected:
    void SetUp() override
    {
        ConfigHandlerTest::SetUp();
        // Each test needs a configuration file in the local folder for apply and the setters to
        // save to.
        createLocalData();
    }

    void apply(const TChange& change)
    {
        TProgramConfiguration edited;
        edited.assign(handler->getConfiguration());
        change(edited);
        handler->applyConfiguration(edited);
    }

    std::unique_ptr<TProgramConfiguration> storedConfiguration() const
    {
        auto stored = std::make_unique<TProgramConfiguration>();
        stored->loadFromFile(localData() + "Quorlane.config");
        return stored;
    }
};

TEST(InstallationId, IsTheShortenedDigestOfTheTrimmedComputerName)
{
    EXPECT_EQ(TConfigurationHandler::installationIdOf("PC-42"), "31e966b7-1293-ba7af0bb");
    // Spaces and tabs around the name are trimmed, but case is kept, so a lower-case name gives
    // another id.
    EXPECT_EQ(TConfigurationHandler::installationIdOf("  PC-42 \t"), "31e966b7-1293-ba7af0bb");
    EXPECT_NE(TConfigurationHandler::installationIdOf("pc-42"), "31e966b7-1293-ba7af0bb");
    EXPECT_EQ(TConfigurationHandler::installationIdOf("LABOR-7").size(), 22);
}

TEST_F(ConfigurationAccessTest, TheInstallationIdIsThatOfThisComputer)
{
    handler->buildInstallationId();
    EXPECT_EQ(handler->getInstallationId(),
              TConfigurationHandler::installationIdOf(QSysInfo::machineHostName()));
}

TEST_F(ConfigurationAccessTest, BagCodeLengthListsGiveASetAndAnExpression)
{
    struct Case
    {
        const char* entry;
        bool ok;
        std::set<int> lengths;
    };
    std::set<int> everyLength;
    for (int i = 0; i < 256; ++i)
        everyLength.insert(i);
    // Numbers are kept to a byte, so 300 becomes 300 − 256 = 44, and 250-260 gives 250…255 plus
    // 256…260 wrapped to 0…4. A reversed range gives nothing, a trailing comma is allowed, and a
    // leading or doubled comma, a sign, an open range, three parts or a number too big for an int
    // is rejected with an empty set.
    const Case cases[] = {
        {"10,12-14", true, {10, 12, 13, 14}},
        {"14-12", true, {}},
        {"10,", true, {10}},
        {"", true, {}},
        {" 8 , 9", true, {8, 9}},
        {"300", true, {44}},
        {"250-260", true, {0, 1, 2, 3, 4, 250, 251, 252, 253, 254, 255}},
        {"0-2000000000", true, everyLength},
        {"10,,12", false, {}},
        {",10", false, {}},
        {"abc", false, {}},
        {"-5", false, {}},
        {"5-", false, {}},
        {"1-2-3", false, {}},
        {"99999999999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Resets the set to {20} before each case, so an empty result shows that the old set was
        // cleared and not just kept.
        ASSERT_TRUE(handler->buildBagCodeSizeSet("20"));
        EXPECT_EQ(handler->buildBagCodeSizeSet(c.entry), c.ok);
        EXPECT_EQ(allowedLengths(*handler), c.lengths);
    }

    apply([](TProgramConfiguration& c) { c.barcodeConfig.bagCodeSizeEntry = "10,12-14"; });
    // Single lengths become ".{n}" and ranges ".{a,b}", joined with | and anchored.
    EXPECT_EQ(handler->buildBagCodeSizeRegex(), "^(.{10}|.{12,14})$");
    apply([](TProgramConfiguration& c) { c.barcodeConfig.bagCodeSizeEntry = "8"; });
    EXPECT_EQ(handler->buildBagCodeSizeRegex(), "^(.{8})$");
}

TEST_F(ConfigurationAccessTest, TheBarcodeBodyPrefersTheLengthExpression)
{
    EXPECT_EQ(handler->buildBarcodeCheckJson(),
              R"({"regex":"","isbt128Validation":false,"useBloodBagsWhiteList":false})");
    apply([](TProgramConfiguration& c) {
        c.barcodeConfig.checkBagCodeRegEx = true;
        c.barcodeConfig.bagCodeRegExEntry = "^\\d{13}$";
        c.barcodeConfig.checkBagCodeISBT128 = true;
    });
    // With the size check off, the regex field carries the expression entry.
    EXPECT_EQ(handler->buildBarcodeCheckJson(),
              R"({"regex":"^\\d{13}$","isbt128Validation":true,"useBloodBagsWhiteList":false})");
    apply([](TProgramConfiguration& c) {
        c.barcodeConfig.checkBagCodeSize = true;
        c.barcodeConfig.bagCodeSizeEntry = "10,12-14";
        c.barcodeConfig.checkBagSchedule = true;
    });
    // Once the size check is on, the length expression replaces the entry, and the schedule check
    // sets the white-list flag.
    EXPECT_EQ(handler->buildBarcodeCheckJson(),
              R"({"regex":"^(.{10}|.{12,14})$","isbt128Validation":true,"useBloodBagsWhiteList":true})");
}

TEST_F(ConfigurationAccessTest, TheFlowControlBodySendsTheResultCodeOptionTwice)
{
    apply([](TProgramConfiguration& c) { c.flowControlConfig.logStatusInfo = true; });
    // The single logStatusInfo switch turns on both result-code fields.
    EXPECT_EQ(handler->buildFlowControlJson(),
              R"({"scanUserIdAtStart":false,"scanUserIdAtUnload":false,"scanResultCodesForBags":true,)"
              R"("scanResultCodeForCentrifugation":true,"additionalUserPINAuthentication":false,)"
              R"("checkTemperature":false})");
}

TEST_F(ConfigurationAccessTest, ThePinTimeoutCountsCalendarMonths)
{
    struct Case
    {
        TDateTime now;
        int months;
        int days;
    };
    // Days until the same time the given number of months later, clamped to the end of shorter
    // months: one month from the end of January gives 29 days in a leap year and 28 otherwise, and
    // three months from the end of August end on the last day of November, 30 + 31 + 30 = 91.
    const Case cases[] = {
        {encodeDateTime(2024, 1, 31, 23, 59, 59), 1, 29}, {encodeDateTime(2023, 1, 31, 0, 0, 0), 1, 28},
        {encodeDateTime(2024, 3, 5, 8, 0, 0), 12, 365},   {encodeDateTime(2024, 8, 31, 8, 0, 0), 3, 91},
        {encodeDateTime(2024, 3, 5, 8, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.months);
        clock.set(c.now);
        apply([&](TProgramConfiguration& config) {
            config.deviceAccessConfig.userPinValidMonths = c.months;
            config.deviceAccessConfig.minUserPinLength = 6;
            config.deviceAccessConfig.maxAllowedPinEntries = 3;
        });
        EXPECT_EQ(handler->buildPinPolicyJson(),
                  QByteArray(R"({"length":6,"timeout":)") + QByteArray::number(c.days) + R"(,"attempts":3})");
    }
}

TEST_F(ConfigurationAccessTest, TheDateTimeBodyIsTheLocalTimeMarkedZ)
{
    clock.set(encodeDateTime(2024, 12, 24, 18, 5, 9));
    // The clock's local time is written with a Z suffix, not turned into UTC.
    EXPECT_EQ(handler->buildDateTimeJson(), R"({"dateTime":"2024-12-24T18:05:09Z"})");
}

TEST_F(ConfigurationAccessTest, LockEventsAreSentOnlyWhenLockingIsOn)
{
    apply([](TProgramConfiguration& c) { c.flowControlConfig.lockEventsForDevice = {1203, 47}; });
    // The device lock events are held back until lockAfterError is on.
    EXPECT_EQ(handler->buildErrorCodesJson(), R"({"errorCodes":[]})");
    apply([](TProgramConfiguration& c) { c.flowControlConfig.lockAfterError = true; });
    EXPECT_EQ(handler->buildErrorCodesJson(), R"({"errorCodes":[1203,47]})");
}

TEST_F(ConfigurationAccessTest, ApplyingRequestsTheDeviceUpdatesOfWhatChanged)
{
    struct Case
    {
        const char* name;
        TChange change;
        QStringList calls;
    };
    // Each change must request only its own group; the legacy lock events and hideUserBarcode
    // request nothing. A changed expression or length entry also sets up its check after "bcr".
    // When several groups change, the order is gmp, bcr, length, regex, expiry, and the checks
    // then see the empty entries.
    const Case cases[] = {
        {"nothing", [](TProgramConfiguration&) {}, {}},
        {"not sent to devices", [](TProgramConfiguration& c) { c.barcodeConfig.hideUserBarcode = true; }, {}},
        {"loading user",
         [](TProgramConfiguration& c) { c.flowControlConfig.logLoadingUser = true; },
         {"gmp"}},
        {"temperature",
         [](TProgramConfiguration& c) { c.flowControlConfig.checkTemperature = true; },
         {"gmp"}},
        {"ISBT 128", [](TProgramConfiguration& c) { c.barcodeConfig.checkBagCodeISBT128 = true; }, {"bcr"}},
        {"bag schedule", [](TProgramConfiguration& c) { c.barcodeConfig.checkBagSchedule = true; }, {"bcr"}},
        {"no bag check", [](TProgramConfiguration& c) { c.barcodeConfig.dontCheckBagCode = false; }, {"bcr"}},
        {"expression",
         [](TProgramConfiguration& c) { c.barcodeConfig.bagCodeRegExEntry = "^A"; },
         {"bcr", "regex:^A"}},
        {"length list",
         [](TProgramConfiguration& c) { c.barcodeConfig.bagCodeSizeEntry = "13"; },
         {"bcr", "length:13"}},
        {"PIN length", [](TProgramConfiguration& c) { c.deviceAccessConfig.minUserPinLength = 6; }, {"pin"}},
        {"PIN entries",
         [](TProgramConfiguration& c) { c.deviceAccessConfig.maxAllowedPinEntries = 3; },
         {"pin"}},
        {"locking", [](TProgramConfiguration& c) { c.flowControlConfig.lockAfterError = true; }, {"lock"}},
        {"lock events",
         [](TProgramConfiguration& c) { c.flowControlConfig.lockEventsForDevice = {7}; },
         {"lock"}},
        {"fieldbus lock events",
         [](TProgramConfiguration& c) { c.flowControlConfig.lockEventsForLegacy = {7}; },
         {}},
        {"password validity",
         [](TProgramConfiguration& c) { c.userAccessConfig.passwordValidMonths = 12; },
         {"expiry"}},
        {"several",
         [](TProgramConfiguration& c) {
             c.barcodeConfig.checkBagCodeRegEx = true;
             c.barcodeConfig.checkBagCodeSize = true;
             c.userAccessConfig.passwordValidMonths = 3;
             c.flowControlConfig.requestUserPin = true;
         },
         {"gmp", "bcr", "length:", "regex:", "expiry"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh registry and local data, so changes applied by earlier
        // cases are not compared against.
        startWithRegistry();
        createLocalData();
        TRecordedFollowUps followUps(*handler);
        // Set after the rebuild because the new handler was created without follow-ups.
        handler->setFollowUps(&followUps);
        apply(c.change);
        EXPECT_EQ(followUps.calls, c.calls);
    }
}

TEST_F(ConfigurationAccessTest, AChangedLockEventEntryCounts)
{
    apply([](TProgramConfiguration& c) { c.flowControlConfig.lockEventsForDevice = {7, 8}; });
    TRecordedFollowUps followUps(*handler);
    handler->setFollowUps(&followUps);
    apply([](TProgramConfiguration& c) { c.flowControlConfig.lockEventsForDevice = {7, 9}; });
    // Same length, one entry changed: that alone must count as a change to the lock events.
    EXPECT_EQ(followUps.calls, QStringList{"lock"});
}

TEST_F(ConfigurationAccessTest, AnAppliedConfigurationIsSavedAndTakesEffect)
{
    EXPECT_EQ(handler->getFirstDocumentationState(), 2);
    apply([](TProgramConfiguration& c) {
        c.flowControlConfig.logLoadingUser = true;
        c.systemConfig.comAutostart = true;
    });
    // The state goes from 2 to 1 once logLoadingUser is on.
    EXPECT_EQ(handler->getFirstDocumentationState(), 1);
    EXPECT_TRUE(handler->getConfiguration().systemConfig.comAutostart);
    const auto stored = storedConfiguration();
    EXPECT_TRUE(stored->flowControlConfig.logLoadingUser);
    EXPECT_TRUE(stored->systemConfig.comAutostart);
}

TEST_F(ConfigurationAccessTest, AConfigurationThatCannotBeSavedIsNotTakenOver)
{
    TRecordedFollowUps followUps(*handler);
    handler->setFollowUps(&followUps);
    // Without the local folder the save fails, and nothing may be taken over: values, state and
    // follow-ups stay as they were.
    QDir(localData()).removeRecursively();
    EXPECT_THROW(apply([](TProgramConfiguration& c) {
                     c.barcodeConfig.bagCodeSizeEntry = "12";
                     c.flowControlConfig.logLoadingUser = true;
                 }),
                 EConfigurationFileError);
    EXPECT_TRUE(handler->getConfiguration().barcodeConfig.bagCodeSizeEntry.isEmpty());
    EXPECT_FALSE(handler->getConfiguration().flowControlConfig.logLoadingUser);
    EXPECT_EQ(handler->getFirstDocumentationState(), 2);
    EXPECT_TRUE(followUps.calls.isEmpty());
}

TEST_F(ConfigurationAccessTest, SettersSaveTheConfigurationAtOnce)
{
    handler->setDisplayStyle(1);
    handler->setLastDstInformation(2);
    TUserImportConfig import;
    import.activated = true;
    import.directory = "/srv/import/";
    handler->setUserImportConfig(import);
    EXPECT_EQ(storedConfiguration()->systemConfig.displayStyle, 1);
    EXPECT_EQ(storedConfiguration()->systemConfig.lastDstInformation, 2);
    EXPECT_TRUE(storedConfiguration()->userImportConfig.activated);
    EXPECT_EQ(storedConfiguration()->userImportConfig.directory, "/srv/import/");

    // Clears only the activated flag and saves it; the directory stays.
    handler->deactivateUserImport();
    EXPECT_FALSE(handler->getConfiguration().userImportConfig.activated);
    EXPECT_FALSE(storedConfiguration()->userImportConfig.activated);
    EXPECT_EQ(storedConfiguration()->userImportConfig.directory, "/srv/import/");

    // The data folder in use is the one written to.
    QDir(localData()).removeRecursively();
    EXPECT_THROW(handler->setDisplayStyle(0), EConfigurationFileError);
}

TEST_F(ConfigurationAccessTest, SwitchingBagCodeChecksOffStaysInMemory)
{
    apply([](TProgramConfiguration& c) {
        c.barcodeConfig.dontCheckBagCode = false;
        c.barcodeConfig.checkBagCodeSize = true;
        c.barcodeConfig.checkBagCodeRegEx = true;
        c.barcodeConfig.checkBagCodeISBT128 = true;
        c.barcodeConfig.checkBagSchedule = true;
    });
    // Changes only memory: the file still holds the checks as applied.
    handler->disableBagCodeChecks();
    const TBarcodeConfig& codes = handler->getConfiguration().barcodeConfig;
    EXPECT_TRUE(codes.dontCheckBagCode);
    EXPECT_FALSE(codes.checkBagCodeSize || codes.checkBagCodeRegEx || codes.checkBagCodeISBT128 ||
                 codes.checkBagSchedule);
    const TBarcodeConfig stored = storedConfiguration()->barcodeConfig;
    EXPECT_FALSE(stored.dontCheckBagCode);
    EXPECT_TRUE(stored.checkBagCodeSize && stored.checkBagCodeRegEx && stored.checkBagCodeISBT128 &&
                stored.checkBagSchedule);
}

TEST_F(ConfigurationAccessTest, SeparatorsFollowTheSystemOrTheConfiguration)
{
    // Keeps the default locale so it can be restored and later tests are unaffected.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With the default configuration the separators follow the locale: German gives ';' with ','
    // as the alternative, US English the reverse.
    EXPECT_EQ(handler->getListSeparator(), u';');
    EXPECT_EQ(handler->getAlternativeSeparator(), u',');
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(handler->getListSeparator(), u',');
    EXPECT_EQ(handler->getAlternativeSeparator(), u';');
    QLocale::setDefault(before);

    apply([](TProgramConfiguration& c) {
        c.systemConfig.useWinSeparator = false;
        c.systemConfig.listSeparator = u'\t';
    });
    EXPECT_EQ(handler->getListSeparator(), u'\t');
    // A configured tab replaces the locale's separator, and the alternative is then ';'.
    EXPECT_EQ(handler->getAlternativeSeparator(), u';');
}

TEST_F(ConfigurationAccessTest, LockEventLookupsStayInsideTheirLists)
{
    apply([](TProgramConfiguration& c) {
        c.flowControlConfig.lockEventsForLegacy = {12, 40};
        c.flowControlConfig.lockEventsForReview[0] = true;
        c.flowControlConfig.lockEventsForReview[18] = true;
    });
    // Legacy events are looked up by value, not by position.
    EXPECT_TRUE(handler->isLegacyLockEvent(40));
    EXPECT_FALSE(handler->isLegacyLockEvent(41));
    EXPECT_TRUE(handler->getReviewLockEvent(0));
    EXPECT_FALSE(handler->getReviewLockEvent(1));
    EXPECT_TRUE(handler->getReviewLockEvent(18));
    EXPECT_FALSE(handler->getReviewLockEvent(19));
    // A negative index gives false.
    EXPECT_FALSE(handler->getReviewLockEvent(-1));
}

TEST_F(ConfigurationAccessTest, TheExportTargetsAreTheConfiguredOnes)
{
    // By default the run-log name is a date pattern with quoted literals, and the export name is a
    // quoted fixed name.
    EXPECT_EQ(handler->getRunLogTargetFileName(), R"(yyyymmdd"_"hhnnss"_"zz".QXP")");
    EXPECT_EQ(handler->getExportTargetFileName(), R"("Export.txt")");
    apply([](TProgramConfiguration& c) {
        c.runLogFileConfig.directory = "/srv/protokolle/";
        c.exportFileConfig.directory = "/srv/export/";
    });
    EXPECT_EQ(handler->getRunLogTargetDirectory(), "/srv/protokolle/");
    EXPECT_EQ(handler->getExportTargetDirectory(), "/srv/export/");
}
