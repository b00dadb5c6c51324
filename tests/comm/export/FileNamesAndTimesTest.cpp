/*
 * Checks the helpers that name, place and time the exported run files. File name templates mix
 * date patterns with Z, K and L counters, and double quotes mark literal text. A preview fills the
 * counters with sample values. Runs before the configured shift change are filed under the
 * previous day, week, month or year. Sample times and packed values are formatted according to
 * configured styles.
 */
#include "tests/support/ExportFixture.h"

namespace {

// Wraps the output-parameter API. The template, counters and time go in as one braced argument,
// and k and l default to 0.
QString expanded(const QString& fileNameTemplate, std::int32_t z, TDateTime time, std::int32_t k = 0,
                 std::int32_t l = 0)
{
    QString name;
    TAsciiExportHandler::expandFileNameTemplate({fileNameTemplate, z, time, k, l}, name);
    return name;
}

} // namespace

// The number of Z, K or L letters is a minimum zero-padded width ("Z" with 12 gives "12"), and
// letter case does not matter. An unclosed quote keeps the rest literal, as in "abcZ".
TEST(FileNameTemplate, PlaceholdersBecomeQuotedDigits)
{
    // Milliseconds in the time show that "zz" counts as the Z placeholder, not as a
    // milliseconds pattern.
    const TDateTime time = encodeDateTime(2024, 1, 31, 12, 34, 56, 789);
    struct Case
    {
        const char* fileNameTemplate;
        std::int32_t z, k, l;
        const char* expected;
    };
    const Case cases[] = {
        {R"(yyyymmdd"_"hhnnss"_"zz".QXP")", 0, 0, 0, "20240131_123456_00.QXP"},
        {"ZZZ", 0, 0, 0, "000"},
        {"ZZZ", 1, 0, 0, "001"},
        {"zZz", 4, 0, 0, "004"},
        {"Z", 12, 0, 0, "12"},
        {R"("K"K)", 0, 7, 0, "K7"},
        {R"(L"x")", 0, 0, 3, "3x"},
        {"kk-ll", 0, 7, 3, "07-03"},
        {"ZhhK", 1, 7, 0, "1127"},
        {R"("abcZ)", 9, 0, 0, "abcZ"},
        {R"(yyyy"-W"ZZ)", 5, 0, 0, "2024-W05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileNameTemplate);
        EXPECT_EQ(expanded(QString::fromUtf8(c.fileNameTemplate), c.z, time, c.k, c.l), c.expected);
    }
}

// The sample values are Z=1, K=7 and L=3: ZZZ gives 001, KK gives 07 and L gives 3, followed by
// the clock's current time.
TEST_F(ExportTest, PreviewUsesSampleValuesAndTheCurrentTime)
{
    clock.set(encodeDateTime(2024, 3, 5, 9, 15, 0));
    QString name;
    exporter->previewFileName(QStringLiteral(R"(ZZZ"_"KK"_"L"_"yyyymmddhhnn)"), name);
    EXPECT_EQ(name, "001_07_3_202403050915");
}

TEST(IsoWeek, WeekBelongsToTheYearOfItsThursday)
{
    struct Case
    {
        int year, month, day;
        const char* expected;
    };
    // 3 Jan 2021 is a Sunday, so it still belongs to 2020-W53. 30 Dec 2024 is a Monday whose
    // Thursday is 2 Jan 2025, so it falls in 2025-W01.
    const Case cases[] = {
        {2020, 12, 31, "2020-W53"}, {2021, 1, 3, "2020-W53"}, {2021, 1, 4, "2021-W01"},
        {2024, 12, 30, "2025-W01"}, {2024, 3, 5, "2024-W10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TAsciiExportHandler::getIsoWeekText(encodeDateTime(c.year, c.month, c.day, 23, 59, 59)),
                  c.expected);
    }
}

TEST_F(ExportTest, SubfolderCountsRunsBeforeTheShiftChangeToThePreviousDay)
{
    struct Case
    {
        int pattern;
        TDateTime shiftChange;
        const char* expected;
    };
    // A run at 03:00 before a 06:00 change goes to 31 Dec. With no change, or a change at exactly
    // 03:00, it stays on 1 Jan. Patterns 0 to 3 select the day, ISO week, month and year.
    const Case cases[] = {
        {0, encodeTime(6, 0, 0), "2020-12-31"},
        {1, encodeTime(6, 0, 0), "2020-W53"},
        {2, encodeTime(6, 0, 0), "2020-12"},
        {3, encodeTime(6, 0, 0), "2020"},
        {0, 0, "2021-01-01"},
        {0, encodeTime(3, 0, 0), "2021-01-01"},
        // A shift change stored with a date counts by its time of day only.
        {0, encodeDateTime(2019, 7, 1, 6, 0, 0), "2020-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        configure([&](TProgramConfiguration& config) {
            config.runLogFileConfig.directory = "/data/logs/";
            config.runLogFileConfig.useSubDirectory = true;
            config.runLogFileConfig.subDirectoryPattern = std::int8_t(c.pattern);
            config.systemConfig.shiftChange = c.shiftChange;
        });
        EXPECT_EQ(exporter->getRunFileDirectory(encodeDateTime(2021, 1, 1, 3, 0, 0)),
                  QStringLiteral("/data/logs/") + QLatin1String(c.expected));
    }
}

TEST_F(ExportTest, RunFileFolderWithoutSubfolder)
{
    const TDateTime time = encodeDateTime(2021, 1, 1, 3, 0, 0);
    configure([](TProgramConfiguration& config) { config.runLogFileConfig.directory = "/data/logs/"; });
    // Without a subfolder the trailing slash is dropped. An empty directory falls back to the
    // local Reports/RunLogs folder.
    EXPECT_EQ(exporter->getRunFileDirectory(time), "/data/logs");
    configure([](TProgramConfiguration& config) { config.runLogFileConfig.directory = QString(); });
    EXPECT_EQ(exporter->getRunFileDirectory(time), localData() + "Reports/RunLogs");
}

TEST_F(ExportTest, SampleTimeByTimeStampStyle)
{
    const TDateTime start = encodeDateTime(2024, 1, 31, 12, 34, 0);
    struct Case
    {
        int style;
        TDateTime time;
        const char* expected;
    };
    // Style 0 shows elapsed time with hours past 24 and rounds to the nearest second: 5.999 s
    // gives 06, and a start before the first sample gives zero. Style 1 shows seconds divided by a
    // thousand: 1234 s gives "001.234". Styles 2 and 3 show clock time, with style 3 adding the
    // date.
    const Case cases[] = {
        {0, start + encodeTime(0, 5, 30), "00'05'30"},
        {0, start + encodeTime(27, 1, 2), "27'01'02"},
        {0, start - encodeTime(0, 0, 5), "00'00'00"},
        {0, start + encodeTime(0, 0, 5, 999), "00'00'06"},
        // Kept to six decimals of a day, 09:30:05 lies 0.018 s before itself.
        {0, roundTo6Decimals(encodeDateTime(2024, 1, 31, 12, 44, 5)), "00'10'05"},
        {1, start + encodeTime(0, 20, 34), "001.234"},
        {1, start + encodeTime(0, 0, 7, 600), "000.008"},
        {1, start - encodeTime(1, 0, 0), "000.000"},
        {2, start + encodeTime(0, 5, 30), "12:39:30"},
        {3, start + encodeTime(12, 0, 0), "01.02.2024;00:34:00"},
        {2, roundTo6Decimals(encodeDateTime(2024, 1, 31, 9, 30, 5)), "09:30:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        configure([&](TProgramConfiguration& config) {
            config.runLogFileConfig.timeStampStyle = std::int8_t(c.style);
        });
        EXPECT_EQ(exporter->formatSampleTime(c.time, start), c.expected);
    }
}

TEST(AceValue, MantissaInHundredthsAndTwoDigitExponent)
{
    // The high 16 bits are the mantissa in hundredths (123 becomes 1.23) and the low bits give the
    // two-digit exponent. Trailing zeros are kept.
    EXPECT_EQ(TAsciiExportHandler::formatAceValue((123u << 16) | 5u), "1.23e05");
    EXPECT_EQ(TAsciiExportHandler::formatAceValue((205u << 16) | 12u), "2.05e12");
    EXPECT_EQ(TAsciiExportHandler::formatAceValue((150u << 16) | 7u), "1.50e07");
    EXPECT_EQ(TAsciiExportHandler::formatAceValue(0), "0.00e00");
}
