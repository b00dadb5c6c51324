/*
 * Drives the cycle's recording of actual values through start, updates and final store, checking
 * which entries the sample array keeps and how it grows, and that finishing a run without samples
 * writes no file. The file tests work in a temporary folder: counters keep files of one start
 * apart, entries are written as JSON with CRLF line ends, early times survive a read and
 * write-back, and the strict read refuses a file that the lenient read partly uses.
 */
#include "tests/comm/cycle/CycleFixture.h"

#include "comm/ActualValueFileClass.h"
#include "tests/support/FileModes.h"

#include <QTemporaryDir>
#include <functional>

namespace {

using ActualValues = CycleFixture;

// One kept entry as whole seconds after 08:00 on the test day; the defaulted comparison lets whole
// lists be compared.
struct Sample
{
    int second;
    quint16 speed;
    qint32 temperature;

    bool operator==(const Sample&) const = default;
};

// Entries run from 0 to lastSampleIndex inclusive, and the array beyond is unused capacity. Times
// are day fractions, so multiplying by 86400 and rounding absorbs floating error: 10 / 86400 days
// gives 10 s.
std::vector<Sample> samplesOf(const tZentrifugendaten& device)
{
    std::vector<Sample> samples;
    for (std::size_t i = 0; i <= device.lastSampleIndex; ++i) {
        const tActualValueSample& entry = device.samples[i];
        const int second = int(roundHalfEven((entry.time - encodeDateTime(2024, 3, 5, 8, 0, 0)) * 86400.0));
        samples.push_back({second, entry.speed, entry.temperature});
    }
    return samples;
}

// Each plateau of equal values keeps its first and its last entry.
TEST_F(ActualValues, APlateauIsKeptAsItsFirstAndLastEntry)
{
    // Sets the clock in days, as TDateTime counts them, and the actual values the next call reads.
    const auto sampleAt = [&](int second, quint16 speed, qint32 temperature) {
        now() = encodeDateTime(2024, 3, 5, 8, 0, 0) + second / 86400.0;
        device().istwerte.speed = speed;
        device().istwerte.temperature = temperature;
    };
    sampleAt(0, 0, 20);
    cycle->startActualValues(device());
    // Starting allocates 60 entries and writes the current values twice, as first and last entry
    // of the opening plateau.
    EXPECT_EQ(device().samples.size(), 60u);
    EXPECT_EQ(samplesOf(device()), (std::vector<Sample>{{0, 0, 20}, {0, 0, 20}}));

    sampleAt(10, 0, 20);
    cycle->updateActualValues(device());
    // Equal values 10 s later move the plateau's last entry to the new time instead of adding one.
    EXPECT_EQ(samplesOf(device()), (std::vector<Sample>{{0, 0, 20}, {10, 0, 20}}));

    sampleAt(20, 500, 20);
    cycle->updateActualValues(device());
    EXPECT_EQ(samplesOf(device()),
              (std::vector<Sample>{{0, 0, 20}, {10, 0, 20}, {20, 500, 20}, {20, 500, 20}}));

    // A plateau of a single moment gives way to the next values.
    sampleAt(30, 900, 21);
    // The 500 rpm plateau held only the moment at 20 s, so its second copy is overwritten and the
    // list grows from four entries to five, not six.
    cycle->updateActualValues(device());
    EXPECT_EQ(samplesOf(device()),
              (std::vector<Sample>{{0, 0, 20}, {10, 0, 20}, {20, 500, 20}, {30, 900, 21}, {30, 900, 21}}));

    sampleAt(45, 900, 22);
    // The final store puts the values of its moment in as the last entry; only that entry is
    // checked.
    cycle->storeFinalActualValue(device());
    EXPECT_EQ(samplesOf(device()).back(), (Sample{45, 900, 22}));
}

// The first new speed overwrites the second entry of the start plateau, which held a single
// moment, leaving index 2; each of the other 29 speeds adds two entries, 2 + 29 × 2 = 60. Index 60
// lies past the 60 allocated entries, so the array grew once, by 30, to 90.
TEST_F(ActualValues, TheArrayGrowsByThirtyEntries)
{
    cycle->startActualValues(device());
    // Each new speed after the first keeps a plateau: two entries.
    for (int i = 1; i <= 30; ++i) {
        now() += 10.0 / 86400.0;
        device().istwerte.speed = quint16(i * 100);
        cycle->updateActualValues(device());
        now() += 10.0 / 86400.0;
        cycle->updateActualValues(device());
    }
    EXPECT_EQ(device().lastSampleIndex, 60);
    EXPECT_EQ(device().samples.size(), 90u);
    EXPECT_EQ(device().samples[60].speed, 3000);
}

// A run whose record holds no samples (its last index is 0) is stored without a file.
TEST_F(ActualValues, NoFileWithoutSamples)
{
    // One run is stored with an empty LOGFILE, and the month folder a file for this March 2024
    // start would need is never made.
    prepareRun();
    device().processStart = encodeDateTime(2024, 3, 5, 8, 1, 0);
    device().samples.assign(2, tActualValueSample());
    cycle->finishFieldbusRun(device());
    const std::vector<qint64> ids = newRunIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(loadRun(ids.front()).LOGFILE, QString());
    EXPECT_FALSE(QDir(runDataFolder()).exists(QStringLiteral("2024-03")));
}

class ActualValueFile : public ::testing::Test
{
protected:
    QString runData() const { return dir.filePath(QStringLiteral("RunData/")); }

    QTemporaryDir dir;
    // A start just before midnight; names and folders carry its date and time to the second.
    const TDateTime start = encodeDateTime(2024, 3, 5, 23, 59, 7);
};

// A name is the kind letter, a four-digit number, C with a two-digit counter and D with the start
// as yyyyMMddhhmmss, inside a yyyy-MM folder; a second write for the same start takes counter 02,
// while another kind and number begin again at 01.
TEST_F(ActualValueFile, CountersKeepTheFilesOfOneStartApart)
{
    const TActualValueFile file(runData());
    const std::vector<TActualValueEntry> samples{{start, 0, std::nullopt, 4}};
    QString first;
    QString second;
    QString other;
    ASSERT_TRUE(file.write(u'N', 12, start, samples, first));
    ASSERT_TRUE(file.write(u'N', 12, start, samples, second));
    ASSERT_TRUE(file.write(u'F', 3, start, samples, other));
    EXPECT_EQ(first, runData() + QStringLiteral("2024-03/N0012C01D20240305235907.log"));
    EXPECT_EQ(second, runData() + QStringLiteral("2024-03/N0012C02D20240305235907.log"));
    EXPECT_EQ(other, runData() + QStringLiteral("2024-03/F0003C01D20240305235907.log"));
}

// The leftovers of a run are found by their names: every counter a writer could have
// taken, wherever the counter stands in the name, and nothing else.
TEST_F(ActualValueFile, ARunsFileNamesAreKnownWhateverTheirCounter)
{
    const auto valueFile = [&](const QString& name) { return TActualValueFile::isFileName(name, u'F', 3, start); };
    // Hands isCounterName a builder that puts the counter, at least two digits wide, before
    // _0007.log.
    const auto counterFirst = [](const QString& name) {
        return TActualValueFile::isCounterName(name, [](int counter) {
            return QStringLiteral("%1_0007.log").arg(counter, 2, 10, QLatin1Char('0'));
        });
    };
    const struct
    {
        const char* name;
        bool known;
        std::function<bool(const QString&)> isName;
    } cases[] = {
        {"F0003C01D20240305235907.log", true, valueFile},
        {"F0003C123D20240305235907.log", true, valueFile},
        {"F0003C1D20240305235907.log", false, valueFile},
        {"F0003C-1D20240305235907.log", false, valueFile},
        {"F0004C01D20240305235907.log", false, valueFile},
        {"F0003C01D20240305235908.log", false, valueFile},
        {"F0003C01D20240305235907.log.tmp", false, valueFile},
        {"00_0007.log", true, counterFirst},
        {"100_0007.log", true, counterFirst},
        {"x00_0007.log", false, counterFirst},
        {"_0007.log", false, counterFirst},
    };
    // Counters below 100 must be zero-padded, so C1 is refused while C123 counts as a wider
    // counter; a negative counter, another number, another start second and text after .log are
    // all refused.
    for (const auto& c : cases)
        EXPECT_EQ(c.isName(QString::fromLatin1(c.name)), c.known) << c.name;
}

TEST_F(ActualValueFile, ASampleKeepsTheSpeedsItWasGiven)
{
    const std::vector<TActualValueEntry> samples{
        {start, std::nullopt, 2100, -3},
        {start + 1.0 / 86400.0, 4000, 2100, 4},
    };
    // A missing speed leaves its key out instead of writing zero or null; keys follow the order
    // timestamp, rpm, rcf, temperature, and times end in Z. One second is 1 / 86400 days, hence
    // 23:59:08.
    EXPECT_EQ(TActualValueFile::buildContent(samples), "[\r\n"
                                                       "  {\r\n"
                                                       "    \"timestamp\": \"2024-03-05T23:59:07Z\",\r\n"
                                                       "    \"rcf\": 2100,\r\n"
                                                       "    \"temperature\": -3\r\n"
                                                       "  },\r\n"
                                                       "  {\r\n"
                                                       "    \"timestamp\": \"2024-03-05T23:59:08Z\",\r\n"
                                                       "    \"rpm\": 4000,\r\n"
                                                       "    \"rcf\": 2100,\r\n"
                                                       "    \"temperature\": 4\r\n"
                                                       "  }\r\n"
                                                       "]\r\n");
}

TEST_F(ActualValueFile, AFolderThatCannotBeMadeWritesNothing)
{
    // A plain file named RunData takes the folder's place, so making the folder fails; the write
    // then returns false and empties the path it was handed.
    QFile blocker(dir.filePath(QStringLiteral("RunData")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString path = QStringLiteral("stale");
    EXPECT_FALSE(TActualValueFile(runData()).write(u'F', 1, start, {{start, 0, std::nullopt, 4}}, path));
    EXPECT_EQ(path, QString());
}

TEST_F(ActualValueFile, TheFileAndTheFoldersItMadeAreTheUsersAlone)
{
    const TOpenUmask openUmask;
    QString path;
    ASSERT_TRUE(TActualValueFile(runData()).write(u'F', 1, start, {{start, 0, std::nullopt, 4}}, path));
    // Both the RunData folder and the month folder below it get 0700, the file 0600.
    EXPECT_EQ(permissionBits(runData()), 0700);
    EXPECT_EQ(permissionBits(runData() + QStringLiteral("2024-03")), 0700);
    EXPECT_EQ(permissionBits(path), 0600);
}

// Before 1899-12-30 a time is a negative day count whose fraction, taken as a size, is the
// time of day: such a time is written back as it was read.
TEST_F(ActualValueFile, TimesBeforeTheEpochAreWrittenBackAsTheyWereRead)
{
    // Reading splits the day count into its whole part and a fraction taken as a size: −1.25 gives
    // day −1, 1899-12-29, at 0.25 of a day, 06:00; −2.75 gives 1899-12-28 at 18:00; −693593 days
    // reach 0001-01-01, and 1 / 86400 more is one second.
    const struct
    {
        const char* text;
        TDateTime value;
    } cases[] = {
        {"1899-12-29T06:00:00", -1.25},
        {"1899-12-30T06:00:00", 0.25},
        {"1899-12-28T18:00:00", -2.75},
        {"0001-01-01T00:00:01", -693593.0 - 1.0 / 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text follows buildContent's layout exactly, so the write-back can be compared byte
        // for byte.
        const QByteArray text = "[\r\n  {\r\n    \"timestamp\": \"" + QByteArray(c.text) +
                                "Z\",\r\n    \"rpm\": 5,\r\n    \"temperature\": 4\r\n  }\r\n]\r\n";
        const QString path = dir.filePath(QStringLiteral("old.log"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        std::vector<TActualValueEntry> samples;
        ASSERT_TRUE(TActualValueFile::read(path, samples));
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_DOUBLE_EQ(samples[0].time, c.value);
        EXPECT_EQ(TActualValueFile::buildContent(samples), text);
    }
}

// A file with samples that cannot be drawn: the whole file is refused by the strict read,
// the lenient one takes the others and tells that the first element was not among them.
TEST_F(ActualValueFile, TheLenientReadSkipsWhatTheStrictReadRefuses)
{
    const QString path = dir.filePath(QStringLiteral("mixed.log"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the second and third entries have a timestamp, a temperature and a numeric rpm or rcf;
    // the others lack the temperature, carry rpm as text, have no speed or have no timestamp.
    file.write(R"([
  {"timestamp": "2024-03-05T08:00:00Z", "rcf": 900},
  {"timestamp": "2024-03-05T08:00:10Z", "rcf": 1000, "temperature": 4},
  {"timestamp": "2024-03-05T08:00:20Z", "rpm": 3000, "rcf": 1100, "temperature": 5},
  {"timestamp": "2024-03-05T08:00:30Z", "rpm": "schnell", "temperature": 5},
  {"timestamp": "2024-03-05T08:00:40Z", "temperature": 5},
  {"rpm": 3000, "temperature": 5}
])");
    file.close();
    std::vector<TActualValueEntry> samples;
    EXPECT_FALSE(TActualValueFile::read(path, samples));

    samples.clear();
    // Set true first, so the false checked below comes from the read.
    bool firstElementUsed = true;
    ASSERT_TRUE(TActualValueFile::readUsable(path, samples, firstElementUsed));
    EXPECT_FALSE(firstElementUsed);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].rcf, 1000);
    EXPECT_EQ(samples[1].rpm, 3000);
    EXPECT_EQ(samples[1].temperature, 5);

    samples.clear();
    // A missing file fails, and so does a cut-off document: the lenient read skips elements, not
    // broken JSON.
    EXPECT_FALSE(
        TActualValueFile::readUsable(dir.filePath(QStringLiteral("missing.log")), samples, firstElementUsed));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[{\"timestamp\": ");
    file.close();
    EXPECT_FALSE(TActualValueFile::readUsable(path, samples, firstElementUsed));
}

} // namespace
