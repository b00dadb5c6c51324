// Runs stored through the database handler, released and opened again by database id, and
// what a failed store leaves.
#include "tests/comm/runs/RunsFixture.h"

#include "tests/support/RefusedInsert.h"
#include "tests/support/TablesFixture.h"

#include "comm/ActualValueFileClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace {

// Field for field, as the fingerprint data cover every field but ID and FINGERPRINT.
template <class TRecord>
QByteArray fieldsOf(const TRecord& record)
{
    // Two records with equal streams agree on every field writeFingerprintData writes, so one
    // comparison covers them all without a field list to maintain.
    QByteArray stream;
    record.writeFingerprintData(stream);
    return stream;
}

// The run and the children it was stored with; findings are compared apart.
void expectSameRun(const TRunInformation& read, const TRunInformation& stored)
{
    // ID and FINGERPRINT are not in the stream, so they are compared on their own.
    EXPECT_EQ(read.ID, stored.ID);
    EXPECT_EQ(fieldsOf(read), fieldsOf(stored));
    EXPECT_EQ(read.FINGERPRINT, stored.FINGERPRINT);
    // The counts are ASSERTed so the loops below never index a child the other run lacks.
    ASSERT_EQ(read.getBagCount(), stored.getBagCount());
    for (int i = 0; i < read.getBagCount(); ++i) {
        // Bags are compared by id as well as fields; errors and reviews only by fields.
        EXPECT_EQ(read.getBag(i)->ID, stored.getBag(i)->ID);
        EXPECT_EQ(fieldsOf(*read.getBag(i)), fieldsOf(*stored.getBag(i)));
    }
    ASSERT_EQ(read.getRunErrorCount(), stored.getRunErrorCount());
    for (int i = 0; i < read.getRunErrorCount(); ++i)
        EXPECT_EQ(fieldsOf(*read.getRunError(i)), fieldsOf(*stored.getRunError(i)));
    ASSERT_EQ(read.getRunReviewCount(), stored.getRunReviewCount());
    for (int i = 0; i < read.getRunReviewCount(); ++i)
        EXPECT_EQ(fieldsOf(*read.getRunReview(i)), fieldsOf(*stored.getRunReview(i)));
}

// The order here is the order of rowCounts, so an expected {1, 2, 2, 1} means one run, two bags,
// two errors and one review row.
const QStringList runTables = {QStringLiteral("RUNS"), QStringLiteral("BAGS"), QStringLiteral("RUN_ERRORS"),
                               QStringLiteral("RUN_REVIEWS")};

} // namespace

class RunStore : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        // 31 and 41 are the bag result and run result ids assembleRun sets; 32 and 42 are the
        // newer findings' results. Any other id makes the fake's fill return false.
        references.knownIds = {31, 32, 41, 42};
    }

    std::vector<qint64> rowCounts() const
    {
        std::vector<qint64> counts;
        for (const QString& table : runTables)
            counts.push_back(countRows(table));
        return counts;
    }

    qint64 storedRunId()
    {
        // The id is returned even when the expectation fails, and the failure message prints the
        // error codes collected so far.
        const qint64 id = runs.storeRun(assembleRun(runs));
        EXPECT_GT(id, 0) << ::testing::PrintToString(collectedErrorCodes());
        return id;
    }

    TFakeRunReferences references;
    // references is declared before runs, so it is constructed before the manager that keeps it.
    TRunManager runs{handler, references};
};

TEST_F(RunStore, AStoredRunIsAddressedByItsDatabaseIdAndReadsBackEqual)
{
    // The key from assembleRun is temporary and names the run only until it is stored.
    const qint64 key = assembleRun(runs);
    const qint64 id = runs.storeRun(key);
    ASSERT_GT(id, 0) << ::testing::PrintToString(collectedErrorCodes());
    // A successful store moves the run from its temporary key to its database id, so the old key
    // neither finds nor releases anything.
    EXPECT_EQ(runs.findRun(key), nullptr);
    EXPECT_FALSE(runs.releaseRun(key));
    ASSERT_NE(runs.findRun(id), nullptr);
    EXPECT_EQ(runs.getInstrumentId(id), 3);
    // One run, two bags, two errors and one review, as assembleRun builds them.
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 1}));
    // The clone is taken before the release below, which drops the manager's copy and leaves
    // findRun returning null.
    const std::unique_ptr<TRunInformation> stored = runs.findRun(id)->clone();
    // The store writes the run's new id into each bag's RUN_ID; bag 1 is the second bag,
    // "12345678".
    EXPECT_EQ(stored->getBag(1)->RUN_ID, id);

    EXPECT_TRUE(runs.releaseRun(id));
    EXPECT_EQ(runs.findRun(id), nullptr);
    // After the release, the run can only come back by reading the rows from the database.
    ASSERT_TRUE(runs.loadStoredRun(id)) << ::testing::PrintToString(collectedErrorCodes());
    expectSameRun(*runs.findRun(id), *stored);
    // The log file pending flag set by assembleRun survives both the store and the read.
    EXPECT_TRUE(runs.findRun(id)->isLogFilePending());
    // Times come back rounded to six decimals of a day, so process end reads as the rounded start
    // plus 12 min 30 s, not as the exact sum.
    EXPECT_EQ(runs.getProcessEnd(id), roundTo6Decimals(assembledStart + encodeTime(0, 12, 30)));
    TBagResultInformation code;
    // The first bag was given result 31 by assembleRun; the lookup fills code through the
    // references with that id.
    EXPECT_TRUE(runs.getBagResultInformation(QStringLiteral("=A99971234567800"), code, id));
    EXPECT_EQ(code.ID, 31);
}

// Findings are given to stored runs and bags; an opened run answers with the newest.
TEST_F(RunStore, FindingsGivenLaterAreOpenedWithTheRun)
{
    const qint64 id = storedRunId();
    const TRunInformation& stored = *runs.findRun(id);
    // In each round the run finding takes result code (41, then 42) and the bag finding takes code
    // minus 10 (31, then 32). The five-minute clock step makes the second round newer.
    for (const auto& [code, comment] : {std::pair{41, "erst"}, std::pair{42, "dann"}}) {
        TRunFindingInformation finding;
        finding.RUN_ID = id;
        finding.RUN_RESULT_ID = code;
        finding.COMMENT = QString::fromLatin1(comment);
        ASSERT_TRUE(handler.addRunFinding(finding));
        TBagFindingInformation bagFinding;
        // The findings go to the second bag, barcode "12345678".
        bagFinding.BAG_ID = stored.getBag(1)->ID;
        bagFinding.BAG_RESULT_ID = code - 10;
        bagFinding.COMMENT = QString::fromLatin1(comment);
        ASSERT_TRUE(handler.addBagFinding(bagFinding));
        clock.advanceMinutes(5);
    }
    EXPECT_FALSE(runs.hasRunFindings(id)) << "the open copy predates the findings";
    // Releasing and reading again is the only way the open run sees rows added after it was
    // opened.
    runs.releaseRun(id);
    ASSERT_TRUE(runs.loadStoredRun(id));

    EXPECT_TRUE(runs.hasRunFindings(id));
    EXPECT_TRUE(runs.hasBagFindings(id));
    TRunFindingInformation runFinding;
    TRunResultInformation runResult;
    // The newest run finding is the second round's: comment "dann" with result 42.
    ASSERT_TRUE(runs.getLastRunFinding(runFinding, runResult, id));
    EXPECT_EQ(runFinding.COMMENT, "dann");
    // The finding records the audit user current when it was added.
    EXPECT_EQ(runFinding.CREATED_BY, users.currentUser);
    EXPECT_EQ(runResult.ID, 42);
    TBagFindingInformation bagFinding;
    TBagResultInformation bagResult;
    ASSERT_TRUE(runs.getLastBagFinding(QStringLiteral("12345678"), bagFinding, bagResult, id));
    EXPECT_EQ(bagFinding.COMMENT, "dann");
    // 32 is 42 minus 10, the bag result of the second round.
    EXPECT_EQ(bagResult.ID, 32);
    // The first bag has result 31 from assembly but no finding, so there is no last finding to
    // return.
    EXPECT_FALSE(runs.getLastBagFinding(QStringLiteral("=A99971234567800"), bagFinding, bagResult, id));
}

TEST_F(RunStore, AFailedStoreKeepsTheRunAsAssembledUnderItsTemporaryKey)
{
    // Each entry makes one run table refuse an insert and gives the single error code the store
    // must then report. The middle value is passed to fileRefusing as it stands.
    const RefusedInsert failures[] = {
        {"RUNS", 0, 11914}, {"BAGS", 1, 11814}, {"RUN_ERRORS", 1, 12114}, {"RUN_REVIEWS", 0, 12214}};
    for (const RefusedInsert& failure : failures) {
        SCOPED_TRACE(failure.table);
        // Each case opens a new database file, so rows from an earlier case cannot be counted.
        database = fileRefusing(files, failure);
        ASSERT_TRUE(handler.openDatabase(database));
        const qint64 key = assembleRun(runs);
        const std::unique_ptr<TRunInformation> assembled = runs.findRun(key)->clone();

        // A failed store returns 0 instead of a database id.
        EXPECT_EQ(runs.storeRun(key), 0);
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{failure.code});
        // All four tables are empty, including those written before the refused one. A refusal in
        // BAGS, for example, still leaves RUNS at 0, so the rows were rolled back together.
        EXPECT_EQ(rowCounts(), (std::vector<qint64>{0, 0, 0, 0}));
        const TRunInformation* kept = runs.findRun(key);
        ASSERT_NE(kept, nullptr);
        // The kept run must equal the clone taken before the store: nothing the failed store set
        // is left in it.
        expectSameRun(*kept, *assembled);
        EXPECT_EQ(kept->getBag(0)->RUN_ID, 0) << "no id of a row the rollback took back";

        // Once the cause is gone the same run stores whole.
        tamper(QStringLiteral("DROP TRIGGER refuse"));
        // The same temporary key still names the run, so storing it again needs no new assembly.
        const qint64 id = runs.storeRun(key);
        ASSERT_GT(id, 0);
        EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 1}));
        // The stored run is released so no open run is left behind when the next case opens
        // another file.
        EXPECT_TRUE(runs.releaseRun(id));
    }
}

TEST_F(RunStore, AStoredRunIsNeverStoredAgain)
{
    const qint64 id = storedRunId();
    // Storing by a database id is refused while the stored run is open.
    EXPECT_EQ(runs.storeRun(id), 0);
    runs.releaseRun(id);
    ASSERT_TRUE(runs.loadStoredRun(id));
    // It is also refused after the run is read back, and the row counts show nothing was added
    // either time.
    EXPECT_EQ(runs.storeRun(id), 0);
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 1}));
}

// A fresh file counts run ids from 1, where a counter of temporary keys would start too.
TEST_F(RunStore, ARunBeingAssembledNeverMeetsAnOpenStoredRun)
{
    const qint64 id = storedRunId();
    // A fresh file gives the first run id 1.
    ASSERT_EQ(id, 1);
    // The new temporary key must still differ from 1 while run 1 is open.
    const qint64 key = runs.createRun();
    EXPECT_NE(key, id);
    // Setting the instrument under the key leaves the stored run's instrument at 3, so the two
    // never share a slot.
    EXPECT_TRUE(runs.setInstrumentId(77, key));
    EXPECT_EQ(runs.getInstrumentId(id), 3);
    EXPECT_EQ(runs.getInstrumentId(key), 77);

    EXPECT_FALSE(runs.loadStoredRun(key)) << "a temporary key is no database id";
    // This is the same single error code that an unknown database id gives below.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11906});
    // Releasing the temporary key drops only the unstored run; stored run 1 keeps its data.
    EXPECT_TRUE(runs.releaseRun(key));
    EXPECT_EQ(runs.findRun(key), nullptr);
    EXPECT_EQ(runs.getInstrumentId(id), 3);
}

TEST_F(RunStore, ARunThatCannotBeOpenedLeavesNoSlotBehind)
{
    const qint64 id = storedRunId();
    runs.releaseRun(id);
    // id + 1 has no row in the fresh file.
    EXPECT_FALSE(runs.loadStoredRun(id + 1));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11906});
    // The failed read leaves no open run under id + 1, so there is nothing to release.
    EXPECT_EQ(runs.findRun(id + 1), nullptr);
    EXPECT_FALSE(runs.releaseRun(id + 1));

    // A read that fails half way leaves no half run to answer for the id.
    tamper(QStringLiteral("DROP TABLE RUN_REVIEWS"));
    // The RUNS row still exists, but reading its reviews now fails, so the load as a whole fails.
    EXPECT_FALSE(runs.loadStoredRun(id));
    EXPECT_FALSE(collectedErrorCodes().empty());
    EXPECT_EQ(runs.findRun(id), nullptr);
}

// Inside its transaction the store looks at the run's value file: a run is stored only
// while the file holds the values it was written with, and what only a new run is given is
// given to the new run alone, and stored with it.
TEST_F(RunStore, AStoreOnceTakesANewRunOnlyWithItsValueFileAsWritten)
{
    using TStoreOnce = TRunManager::TStoreOnce;
    // The temporary folder stands as the run data folder for the value file.
    QTemporaryDir runData;
    ASSERT_TRUE(runData.isValid());
    const QString folder = runData.path() + u'/';
    // Two samples ten seconds apart, since 10 / 86400 of a day is ten seconds.
    const TActualValueSamples samples{{assembledStart, 1200, std::nullopt, 22},
                                      {assembledStart + 10 / 86400.0, 1500, std::nullopt, 21}};
    const TRunTwinEvidence evidence{TRunOrigin::Device, samples, folder};
    // The value file's path comes from the run's start and the same file name assembleRun sets.
    const QString path =
        TActualValueFile(folder).getPath(assembledStart, QStringLiteral("F0003C01D20240305090000.log"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // Truncate makes each write replace the whole file.
    const auto writeValues = [&](const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    // key is shared with completeNewRun, so the callback adds its review to whichever run is being
    // stored.
    qint64 key = 0;
    int completed = 0;
    // The callback counts its calls and adds a second review, so RUN_REVIEWS shows whether its
    // work was stored with the run.
    const auto completeNewRun = [&] {
        ++completed;
        runs.addRunReview(13, 0, assembledStart, key);
    };

    const struct
    {
        const char* name;
        std::optional<QByteArray> content;
    } lost[] = {{"gone", std::nullopt}, {"other values", TActualValueFile::buildContent({samples.front()})}};
    for (const auto& c : lost) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.content)
            writeValues(*c.content);
        key = assembleRun(runs);
        // outcome is preset to a different value, so the check below proves the call set it.
        TStoreOnce outcome = TStoreOnce::Stored;
        EXPECT_EQ(runs.storeRunOnce(key, evidence, outcome, completeNewRun), 0);
        EXPECT_EQ(outcome, TStoreOnce::ValueFileLost);
        // Nothing is stored, including the callback's review.
        EXPECT_EQ(rowCounts(), (std::vector<qint64>{0, 0, 0, 0}));
        // The refused run stays open under its key and is released before the next case assembles
        // another.
        EXPECT_TRUE(runs.releaseRun(key));
    }

    // The file now holds exactly the samples in the evidence.
    writeValues(TActualValueFile::buildContent(samples));
    completed = 0;
    key = assembleRun(runs);
    TStoreOnce outcome = TStoreOnce::Refused;
    const qint64 id = runs.storeRunOnce(key, evidence, outcome, completeNewRun);
    ASSERT_GT(id, 0);
    EXPECT_EQ(outcome, TStoreOnce::Stored);
    // Two reviews: the one from assembly and the one completeNewRun added inside the store.
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 2}));
    EXPECT_EQ(completed, 1);

    // The same run assembled again matches the stored one, and the store returns the existing id.
    key = assembleRun(runs);
    EXPECT_EQ(runs.storeRunOnce(key, evidence, outcome, completeNewRun), id);
    EXPECT_EQ(outcome, TStoreOnce::FoundStored);
    EXPECT_EQ(completed, 1) << "a run stored before is not completed again";
    EXPECT_EQ(rowCounts(), (std::vector<qint64>{1, 2, 2, 2}));
    // The run under the new key still has only its assembled review, so the callback did not run
    // for it.
    EXPECT_EQ(runs.findRun(key)->getRunReviewCount(), 1);
}

TEST_F(RunStore, ClearingAPendingFlagWritesItToTheStoredRun)
{
    const qint64 key = assembleRun(runs);
    // The export flag is set before any store.
    runs.setExportPending(key);
    EXPECT_FALSE(runs.clearExportPending(key)) << "an unstored run has no row";
    // The failed clear leaves the flag on in memory too.
    EXPECT_TRUE(runs.isExportPending(key));
    const qint64 id = runs.storeRun(key);
    ASSERT_GT(id, 0);
    // storedFlags reads both columns straight from the file, bypassing the run manager.
    const auto storedFlags = [&] {
        TResultTable row = DatabaseFiles::select(
            database, QStringLiteral("SELECT EXPORT_PENDING, LOGFILE_PENDING FROM RUNS WHERE ID = ?"), {id});
        return std::pair{row.fieldAsInteger(QStringLiteral("EXPORT_PENDING")),
                         row.fieldAsInteger(QStringLiteral("LOGFILE_PENDING"))};
    };
    // Both flags are 1 after the store: export pending from above, log file pending from
    // assembleRun.
    EXPECT_EQ(storedFlags(), std::pair(qint64(1), qint64(1)));

    EXPECT_TRUE(runs.clearExportPending(id));
    EXPECT_FALSE(runs.isExportPending(id));
    // Each clear writes only its own column.
    EXPECT_EQ(storedFlags(), std::pair(qint64(0), qint64(1)));
    EXPECT_TRUE(runs.clearLogFilePending(id));
    EXPECT_EQ(storedFlags(), std::pair(qint64(0), qint64(0)));
    const TRunInformation& run = *runs.findRun(id);
    // After the clears, the row's fingerprint is recomputed over the changed fields and copied
    // into the open run, so the file and memory agree.
    EXPECT_EQ(storedFingerprint(QStringLiteral("RUNS"), id),
              expectedFingerprint(installedSettings().fingerprintConstant(), fieldsOf(run)));
    EXPECT_EQ(run.FINGERPRINT, storedFingerprint(QStringLiteral("RUNS"), id));

    runs.releaseRun(id);
    // A fresh read from the file shows both flags cleared.
    ASSERT_TRUE(runs.loadStoredRun(id));
    EXPECT_FALSE(runs.isExportPending(id));
    EXPECT_FALSE(runs.findRun(id)->isLogFilePending());
}
