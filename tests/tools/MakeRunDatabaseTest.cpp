// The database that make-run-database makes, searched as run management searches it.
#include "data/DatabaseHandlerClass.h"
#include "data/SqliteConnectionClass.h"
#include "tests/support/FakeClock.h"
#include "ui/evaluation/RunSearchManagerClass.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Few enough runs to be made in a few seconds, over the tool's two years ending on this day
// (2024-03-05; a day number, since encodeDate() cannot serve before main()).
constexpr int runCount = 300;
// SetUp compares this with encodeDate(2024, 3, 5), so a wrong constant fails every test up front
// instead of shifting the searched periods.
constexpr TDateTime lastDay = 45356;

// The tool runs once for the whole suite. Each test opens its own handler and search manager on
// that one generated file.
class GeneratedRunDatabase : public ::testing::Test
{
protected:
    // Calls the tool with the default database, the install file, the output path, the run count
    // and the last day, and waits up to two minutes. The outcome is stored in `made` rather than
    // asserted here, so each test's SetUp reports a failed run.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        file = QDir(folder->path()).filePath(QStringLiteral("Runs.data"));
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStringLiteral(QUORLANE_TOOLS_DIR "/make-run-database"),
                   {QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"),
                    QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.install"), file,
                    QString::number(runCount), QStringLiteral("2024-03-05")});
        made =
            tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // Resetting the temporary directory deletes it together with the generated file.
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(made) << "make-run-database failed";
        ASSERT_EQ(encodeDate(2024, 3, 5), lastDay);
        ASSERT_TRUE(handler.openDatabase(file));
        // The manager reads the fake clock fixed on lastDay, so it sees the tool's last day rather
        // than the real date.
        manager = std::make_unique<TRunSearchManager>(handler, clock);
    }

    // The column "VALUE" of a plain query, in the order the database returns it.
    std::vector<qint64> plainValues(const QString& sql, const TSqlParams& params = {}) const
    {
        // A separate read-only connection, outside the handler, gives expected values that do not
        // depend on the code under test.
        TSqliteConnection plain;
        TResultTable rows;
        EXPECT_TRUE(plain.open(file, TSqliteConnection::OpenMode::ReadOnly));
        EXPECT_TRUE(plain.query(sql, params, rows)) << plain.errorMessage().toStdString();
        std::vector<qint64> values;
        for (rows.moveFirst(); !rows.eof(); rows.next())
            values.push_back(rows.fieldAsInteger(u"VALUE"));
        return values;
    }

    static std::vector<qint64> shownIds(const TEvaluationList& list)
    {
        // Rows are numbered from 1 to getShownCount(). Sorting makes the comparison ignore the
        // list's display order.
        std::vector<qint64> ids;
        for (int row = 1; row <= list.getShownCount(); ++row)
            ids.push_back(list.getRowId(row));
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The column "Fehler" as the stored codes give it: errors, then reviews, each in the
    // order they were stored.
    QString storedErrorText(qint64 runId) const
    {
        // Errors come before reviews, joined with ", ". A run with error 3 and review 7 gives
        // "E-3, F-7", and a run with neither gives an empty string.
        return (storedCodes("E-", "ERROR_CODE", "RUN_ERRORS", runId) +
                storedCodes("F-", "REVIEW_CODE", "RUN_REVIEWS", runId))
            .join(QStringLiteral(", "));
    }

    QStringList storedCodes(const char* prefix, const char* column, const char* table, qint64 runId) const
    {
        // ORDER BY [ID] keeps each kind of code in the order it was stored. Each code becomes the
        // prefix plus its number, so "E-" and 12 give "E-12".
        const QString sql =
            QStringLiteral("SELECT [%1] AS [VALUE] FROM [%2] WHERE [RUN_ID] = ? ORDER BY [ID]")
                .arg(QLatin1String(column), QLatin1String(table));
        QStringList codes;
        for (const qint64 code : plainValues(sql, {runId}))
            codes << QLatin1String(prefix) + QString::number(code);
        return codes;
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString file;
    static inline bool made = false;

    TDatabaseHandler handler;
    TFakeClock clock{lastDay};
    std::unique_ptr<TRunSearchManager> manager;
};

} // namespace

TEST_F(GeneratedRunDatabase, APeriodFindsEveryRunThatStartedOnItsDays)
{
    struct TCase
    {
        const char* name;
        TDateTime first;
        TDateTime last;
    };
    // lastDay - 729 is the earliest day these cases use. The middle case expects a run on that
    // day, which the emptiness check below confirms.
    const TCase cases[] = {
        {"last month", lastDay - 30, lastDay},
        {"the first day, which has a run", lastDay - 729, lastDay - 729},
        {"the whole two years", lastDay - 729, lastDay},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(manager->setSearchStart(c.first), TPeriodChange::Accepted);
        ASSERT_EQ(manager->setSearchEnd(c.last), TPeriodChange::Accepted);
        // The upper bound is the day after the period's last day, so runs that start at any time
        // on the last day are still included.
        std::vector<qint64> expected = plainValues(
            QStringLiteral(
                "SELECT [ID] AS [VALUE] FROM [RUNS] WHERE [PROCESS_START] >= ? AND [PROCESS_START] < ?"),
            {qint64(c.first), qint64(c.last) + 1});
        std::sort(expected.begin(), expected.end());
        // An empty expected list would let an empty result pass, so every period must hold at
        // least one run.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
        // The view is refreshed before the shown rows are read from it.
        manager->runs().updateDataTableView();
        EXPECT_EQ(shownIds(manager->runs()), expected);
    }
}

TEST_F(GeneratedRunDatabase, IdListsAndBarcodesFindTheirRunsAndBags)
{
    const std::vector<qint64> all =
        plainValues(QStringLiteral("SELECT [ID] AS [VALUE] FROM [RUNS] ORDER BY [ID]"));
    ASSERT_EQ(all.size(), std::size_t(runCount));
    // all[249] appears twice and the ids come unsorted, yet each of the three runs must be shown
    // once.
    manager->runs().loadNewRunsTableFromDatabase(TRunSearch::runIds({all[249], all[2], all[249], all[41]}));
    manager->runs().updateDataTableView();
    EXPECT_EQ(shownIds(manager->runs()), (std::vector<qint64>{all[2], all[41], all[249]}));

    // The bags' barcodes carry the run's place among the generated runs; ASCII letters match
    // in either case.
    ASSERT_EQ(manager->searchBags(QStringLiteral("=a9997__000041%")), TListLoad::Rows);
    TBagDataList& bags = manager->bags();
    bags.updateDataTableView();
    // The run at place 41 is expected to have sixteen bags, and each row must belong to all[41],
    // the 42nd id in ascending order.
    ASSERT_EQ(bags.getShownCount(), 16);
    for (int row = 1; row <= bags.getShownCount(); ++row) {
        EXPECT_TRUE(bags.cellText(row, TBagDataList::BarcodeColumn).startsWith(QStringLiteral("=A9997")));
        EXPECT_EQ(bags.cellText(row, TBagDataList::RunIdColumn), QString::number(all[41]));
    }
    // Loading the runs of the bags on the tab narrows the run list to the one run those bags
    // belong to.
    EXPECT_EQ(manager->loadRunsOfBagsOfTab(), TListLoad::Rows);
    manager->runs().updateDataTableView();
    EXPECT_EQ(shownIds(manager->runs()), std::vector<qint64>{all[41]});
}

TEST_F(GeneratedRunDatabase, TheErrorColumnListsEachRunsErrorsThenItsReviews)
{
    // The search starts at the earliest generated day, so the column is checked over the widest
    // span these tests use.
    ASSERT_EQ(manager->setSearchStart(lastDay - 729), TPeriodChange::Accepted);
    ASSERT_EQ(manager->searchRuns(), TListLoad::Rows);
    TRunDataList& runs = manager->runs();
    runs.updateDataTableView();
    // Accepts an empty cell, one or more E- codes followed by any number of F- codes, or F- codes
    // alone. "F-2, E-1" fails.
    const QRegularExpression shape(QStringLiteral("^((E-\\d+)(, E-\\d+)*(, F-\\d+)*|(F-\\d+)(, F-\\d+)*)?$"));
    int errorsAndReviews = 0;
    for (int row = 1; row <= runs.getShownCount(); ++row) {
        const QString text = runs.cellText(row, TRunDataList::ErrorColumn);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(shape.match(text).hasMatch());
        EXPECT_EQ(text, storedErrorText(runs.getRowId(row)));
        // Counts the runs that have both kinds of code, so the test fails if the data never
        // exercises the errors-then-reviews order.
        errorsAndReviews += text.startsWith(QLatin1String("E-")) && text.contains(QLatin1String("F-"));
    }
    EXPECT_GT(errorsAndReviews, 0);
}
