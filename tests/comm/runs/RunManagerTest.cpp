// Runs assembled in memory: keys, slots, setters and getters, without a database.
#include "tests/comm/runs/RunsFixture.h"

#include "data/DatabaseHandlerClass.h"

#include <functional>
#include <gtest/gtest.h>

// Each test builds runs through a TRunManager made from a TDatabaseHandler and a
// TFakeRunReferences, whose maps and known ids decide which barcodes and referenced records
// resolve.
class RunManagerMemory : public ::testing::Test
{
protected:
    // Looks up a run and records a failure naming the key when there is none. It then hands back a
    // static default run, so the caller's field checks read defaults instead of dereferencing
    // null, and those checks fail as well.
    const TRunInformation& run(qint64 key) const
    {
        const TRunInformation* found = runs.findRun(key);
        EXPECT_NE(found, nullptr) << key;
        static const TRunInformation none;
        return found ? *found : none;
    }

    // runs is initialised from database and references, which C++ constructs first because they
    // are declared before it. Moving runs above them would hand it objects not yet constructed.
    TDatabaseHandler database;
    TFakeRunReferences references;
    TRunManager runs{database, references};
};

// Traced: keys -1 and -2 are given; releasing -1 succeeds once and fails the second time; the next
// key is -3, so -1 is never given again; and key 0 names no run.
TEST_F(RunManagerMemory, TemporaryKeysCountDownFromMinusOneAndAreNotReused)
{
    EXPECT_EQ(runs.createRun(), -1);
    EXPECT_EQ(runs.createRun(), -2);
    EXPECT_TRUE(runs.releaseRun(-1));
    EXPECT_FALSE(runs.releaseRun(-1));
    EXPECT_EQ(runs.findRun(-1), nullptr);
    EXPECT_EQ(runs.createRun(), -3);
    EXPECT_EQ(run(-2).ID, -2);
    EXPECT_EQ(run(-3).ID, -3);
    EXPECT_EQ(runs.findRun(0), nullptr);
}

// Three runs (-1, -2, -3) are made and -1 and -2 released. The two new runs still get fresh keys
// -4 and -5, and the pointer to run -3 taken before must stay valid.
TEST_F(RunManagerMemory, ReleasedSlotsAreTakenAgainInTheirOrder)
{
    for (int i = 0; i < 3; ++i)
        runs.createRun();
    runs.releaseRun(-1);
    runs.releaseRun(-2);
    const TRunInformation* third = runs.findRun(-3);
    const qint64 fourth = runs.createRun();
    const qint64 fifth = runs.createRun();
    // The runs keep their objects while others come and go around them.
    EXPECT_EQ(runs.findRun(-3), third);
    EXPECT_EQ(run(fourth).ID, -4);
    EXPECT_EQ(run(fifth).ID, -5);
    // Only the fifth run gets final state 7; the fourth reading 0 shows a run made after releases
    // starts with the default.
    EXPECT_TRUE(runs.setFinalState(7, fifth));
    EXPECT_EQ(runs.getFinalState(fourth), 0);
    EXPECT_EQ(runs.getFinalState(fifth), 7);
}

TEST_F(RunManagerMemory, AnAssembledRunAnswersWhatWasSet)
{
    // The ids the fake answers for, so that the referenced-record lookups of the assembled run can
    // succeed.
    references.knownIds = {3, 11, 12, 21, 41, 31};
    const qint64 key = assembleRun(runs);
    EXPECT_EQ(runs.getInstrumentId(key), 3);
    EXPECT_EQ(runs.getFinalState(key), 2);
    EXPECT_EQ(runs.getProcessStart(key), assembledStart);
    // Times are offsets from assembledStart: run start +1 min, run end +11 min, process end +12
    // min 30 s.
    EXPECT_EQ(runs.getRunStart(key), assembledStart + encodeTime(0, 1, 0));
    EXPECT_EQ(runs.getRunEnd(key), assembledStart + encodeTime(0, 11, 0));
    EXPECT_EQ(runs.getProcessEnd(key), assembledStart + encodeTime(0, 12, 30));
    EXPECT_EQ(runs.getActualValueFileName(key), "F0003C01D20240305090000.log");
    EXPECT_TRUE(runs.hasProcessStart(key) && runs.hasRunStart(key) && runs.hasRunEnd(key) &&
                runs.hasProcessEnd(key));
    EXPECT_TRUE(runs.hasLoadingUser(key) && runs.hasProduct(key) && runs.hasRunResult(key));
    EXPECT_TRUE(run(key).isLogFilePending());
    // Export pending starts cleared, and setExportPending turns it on.
    EXPECT_FALSE(runs.isExportPending(key));
    EXPECT_TRUE(runs.setExportPending(key));
    EXPECT_TRUE(runs.isExportPending(key));
    EXPECT_EQ(run(key).UNLOAD_USER_ID, 12);

    // Index 1 is the second of the two errors: code 31, value -4, logged 3 minutes after the
    // start.
    TRunErrorInformation error;
    ASSERT_TRUE(runs.getRunError(1, error, key));
    EXPECT_EQ(error.ERROR_CODE, 31);
    EXPECT_EQ(error.ERROR_VALUE, -4);
    EXPECT_EQ(error.ERROR_TIME, assembledStart + encodeTime(0, 3, 0));
    TRunReviewInformation review;
    ASSERT_TRUE(runs.getRunReview(0, review, key));
    EXPECT_EQ(review.REVIEW_CODE, 12);
    EXPECT_EQ(review.REVIEW_VALUE, 250);
    EXPECT_EQ(runs.getRunErrorCount(key), 2);
    EXPECT_EQ(runs.getRunReviewCount(key), 1);
    EXPECT_TRUE(runs.hasRunErrors(key) && runs.hasRunReviews(key));
    // Index -1 and index 2, one past the two errors, are refused. The single review maps 2 to 1,
    // its first index past the end.
    for (int index : {-1, 2}) {
        EXPECT_FALSE(runs.getRunError(index, error, key)) << index;
        EXPECT_FALSE(runs.getRunReview(index == 2 ? 1 : index, review, key)) << index;
    }
    EXPECT_FALSE(runs.hasRunFindings(key));
    EXPECT_FALSE(runs.hasBagFindings(key));
    EXPECT_TRUE(runs.hasBagResults(key));
}

// The getters hand out copies: what a caller does with them leaves the run alone.
TEST_F(RunManagerMemory, EntriesAreHandedOutAsCopies)
{
    const qint64 key = assembleRun(runs);
    TRunErrorInformation error;
    // Changing the returned copy's code to 99 and reading again yields 30, the stored value.
    ASSERT_TRUE(runs.getRunError(0, error, key));
    error.ERROR_CODE = 99;
    ASSERT_TRUE(runs.getRunError(0, error, key));
    EXPECT_EQ(error.ERROR_CODE, 30);
}

// Each case calls one referenced-record getter and reports both its result and the ID left in the
// record.
TEST_F(RunManagerMemory, ReferencedRecordsComeFromTheirManagers)
{
    using Getter = std::function<bool(qint64 key, qint64 & filledId)>;
    struct Case
    {
        const char* name;
        Getter get;
        qint64 id;
    };
    // Copies the record's ID out and passes the getter's result through, so a case can check both.
    auto filled = [](auto& record, bool result, qint64& id) {
        id = record.ID;
        return result;
    };
    const Case cases[] = {
        {"instrument",
         [&](qint64 key, qint64& id) {
             TInstrumentInformation r;
             return filled(r, runs.getInstrumentInformation(r, key), id);
         },
         3},
        {"loading user",
         [&](qint64 key, qint64& id) {
             TUserInformation r;
             return filled(r, runs.getLoadingUserInformation(r, key), id);
         },
         11},
        {"unloading user",
         [&](qint64 key, qint64& id) {
             TUserInformation r;
             return filled(r, runs.getUnloadingUserInformation(r, key), id);
         },
         12},
        {"product",
         [&](qint64 key, qint64& id) {
             TProductInformation r;
             return filled(r, runs.getProductInformation(r, key), id);
         },
         21},
        {"run result",
         [&](qint64 key, qint64& id) {
             TRunResultInformation r;
             return filled(r, runs.getRunResultInformation(r, key), id);
         },
         41},
        {"bag result",
         [&](qint64 key, qint64& id) {
             TBagResultInformation r;
             return filled(r, runs.getBagResultInformation("=A99971234567800", r, key), id);
         },
         31},
    };
    // The empty run gets one bag so that the bag-result case finds the bag but no result to look
    // up.
    const qint64 empty = runs.createRun();
    runs.addBag(QStringLiteral("=A99971234567800"), empty);
    const qint64 assembled = assembleRun(runs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 id = -1;
        // With knownIds cleared, the fake knows no id. The assembled run then reaches the manager
        // with its reference, which fills the ID yet answers false. The empty run leaves the
        // record at its default, ID 0.
        references.knownIds.clear();
        EXPECT_FALSE(c.get(empty, id)) << "without a reference nothing is asked";
        EXPECT_EQ(id, 0);
        EXPECT_FALSE(c.get(assembled, id)) << "the manager does not know the id";
        EXPECT_EQ(id, c.id);
        // Knowing exactly the case's id makes the same call succeed.
        references.knownIds = {c.id};
        id = -1;
        EXPECT_TRUE(c.get(assembled, id));
        EXPECT_EQ(id, c.id);
    }
}

// Each case pairs a barcode setter with the run field it writes. All four ids start at 5. An
// unknown barcode is refused and keeps 5, and "KNOWN" (mapped to 77) writes 77.
TEST_F(RunManagerMemory, BarcodeSettersTakeOnlyKnownBarcodes)
{
    using Setter = bool (TRunManager::*)(const QString&, qint64);
    struct Case
    {
        const char* name;
        Setter set;
        // A reference to the fake's map, so writing KNOWN through the case changes what the fake
        // answers; both user cases share userIds.
        std::map<QString, qint64>& ids;
        qint64 TRunInformation::*field;
    };
    const Case cases[] = {
        {"loading user", &TRunManager::setLoadingUserByBarcode, references.userIds,
         &TRunInformation::LOAD_USER_ID},
        {"unloading user", &TRunManager::setUnloadingUserByBarcode, references.userIds,
         &TRunInformation::UNLOAD_USER_ID},
        {"product", &TRunManager::setProductByBarcode, references.productIds, &TRunInformation::PRODUCT_ID},
        {"run result", &TRunManager::setRunResultByBarcode, references.runResultIds,
         &TRunInformation::RUN_RESULT_ID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.ids[QStringLiteral("KNOWN")] = 77;
        const qint64 key = runs.createRun();
        runs.setLoadingUserId(5, key);
        runs.setUnloadingUserId(5, key);
        runs.setProductId(5, key);
        runs.setRunResultId(5, key);
        EXPECT_FALSE((runs.*c.set)(QStringLiteral("UNKNOWN"), key));
        EXPECT_EQ(run(key).*c.field, 5);
        EXPECT_TRUE((runs.*c.set)(QStringLiteral("KNOWN"), key));
        EXPECT_EQ(run(key).*c.field, 77);
        // Keys count down from -1, so key - 100 lies below every key made here and names no run.
        EXPECT_FALSE((runs.*c.set)(QStringLiteral("KNOWN"), key - 100));
    }
}

// Bag barcodes may repeat: B1 sits at index 0 and again at index 2.
TEST_F(RunManagerMemory, BagOperationsActOnTheFirstBagWithTheBarcode)
{
    references.bagResultIds[QStringLiteral("BR2")] = 32;
    const qint64 key = runs.createRun();
    for (const char* barcode : {"B1", "B2", "B1"})
        ASSERT_TRUE(runs.addBag(QString::fromLatin1(barcode), key));
    // The call replaces the list's contents, so "old" is gone afterwards.
    QStringList barcodes{QStringLiteral("old")};
    runs.getBagBarcodes(barcodes, key);
    EXPECT_EQ(barcodes, (QStringList{"B1", "B2", "B1"}));
    EXPECT_EQ(runs.getBagCount(key), 3);
    EXPECT_TRUE(runs.hasBags(key));
    EXPECT_FALSE(runs.hasBagResults(key));

    // Both setters hit only the first B1. 31 is set, then BR2 resolves to 32 and overwrites it,
    // while the B1 at index 2 keeps 0.
    EXPECT_TRUE(runs.setBagResultId(QStringLiteral("B1"), 31, key));
    EXPECT_TRUE(runs.setBagResultByBarcode(QStringLiteral("B1"), QStringLiteral("BR2"), key));
    EXPECT_EQ(run(key).getBag(0)->BAG_RESULT_ID, 32);
    EXPECT_EQ(run(key).getBag(2)->BAG_RESULT_ID, 0);
    EXPECT_TRUE(runs.hasBagResults(key));

    // An unknown bag barcode and an unknown result barcode are both refused, and B2 keeps result
    // 0.
    EXPECT_FALSE(runs.setBagResultId(QStringLiteral("B9"), 31, key));
    EXPECT_FALSE(runs.setBagResultByBarcode(QStringLiteral("B9"), QStringLiteral("BR2"), key));
    EXPECT_FALSE(runs.setBagResultByBarcode(QStringLiteral("B2"), QStringLiteral("BR9"), key));
    EXPECT_EQ(run(key).getBag(1)->BAG_RESULT_ID, 0);
    EXPECT_TRUE(runs.hasBag(QStringLiteral("B2"), key));
    EXPECT_FALSE(runs.hasBag(QStringLiteral("B9"), key));
    TBagResultInformation code;
    EXPECT_FALSE(runs.getBagResultInformation(QStringLiteral("B2"), code, key)) << "the bag has no result";
    TBagFindingInformation finding;
    // No findings were added to the run, so there is no last finding.
    EXPECT_FALSE(runs.getLastBagFinding(QStringLiteral("B1"), finding, code, key));
}

// Whatever a caller does with a key that addresses no run changes nothing and answers empty.
TEST_F(RunManagerMemory, UnknownKeysAreHarmless)
{
    // The keys tried below are 0, a negative key and a positive key, none of which names a run in
    // this manager.
    const qint64 existing = assembleRun(runs);
    // The references would resolve every lookup here, so a refusal can only come from the key.
    references.knownIds = {3, 11, 12, 21, 31, 41};
    references.productIds[QStringLiteral("P")] = 21;
    const QString bag = QStringLiteral("=A99971234567800");
    TRunErrorInformation error;
    TRunReviewInformation review;
    TRunFindingInformation runFinding;
    TBagFindingInformation bagFinding;
    TRunResultInformation runResult;
    TBagResultInformation bagResult;
    TInstrumentInformation instrument;
    TUserInformation user;
    TProductInformation product;
    // Each entry returns true if its operation took effect or answered anything non-empty. Setters
    // report success, storeRun counts as refused when it returns 0, and grouped getters are joined
    // with ||.
    const std::function<bool(qint64)> refused[] = {
        [&](qint64 k) { return runs.releaseRun(k); },
        [&](qint64 k) { return runs.storeRun(k) != 0; },
        [&](qint64 k) { return runs.setInstrumentId(1, k); },
        [&](qint64 k) { return runs.setLoadingUserId(1, k); },
        [&](qint64 k) { return runs.setUnloadingUserId(1, k); },
        [&](qint64 k) { return runs.setProductId(1, k); },
        [&](qint64 k) { return runs.setRunResultId(1, k); },
        [&](qint64 k) { return runs.setProductByBarcode("P", k); },
        [&](qint64 k) { return runs.addBag("X", k); },
        [&](qint64 k) { return runs.setBagResultId(bag, 1, k); },
        [&](qint64 k) { return runs.addRunError(1, 1, 1, k); },
        [&](qint64 k) { return runs.addRunReview(1, 1, 1, k); },
        [&](qint64 k) { return runs.setFinalState(1, k); },
        [&](qint64 k) { return runs.setProcessStart(1, k); },
        [&](qint64 k) { return runs.setRunStart(1, k); },
        [&](qint64 k) { return runs.setRunEnd(1, k); },
        [&](qint64 k) { return runs.setProcessEnd(1, k); },
        [&](qint64 k) { return runs.setActualValueFileName("x", k); },
        [&](qint64 k) { return runs.setExportPending(k); },
        [&](qint64 k) { return runs.setLogFilePending(k); },
        [&](qint64 k) { return runs.clearExportPending(k); },
        [&](qint64 k) { return runs.clearLogFilePending(k); },
        [&](qint64 k) { return runs.getInstrumentId(k) != 0 || runs.getFinalState(k) != 0; },
        [&](qint64 k) { return runs.getProcessStart(k) != 0 || runs.getRunEnd(k) != 0; },
        [&](qint64 k) { return !runs.getActualValueFileName(k).isEmpty() || runs.isExportPending(k); },
        [&](qint64 k) { return runs.hasProcessStart(k) || runs.hasRunStart(k) || runs.hasRunEnd(k); },
        [&](qint64 k) { return runs.hasProcessEnd(k) || runs.hasLoadingUser(k) || runs.hasProduct(k); },
        [&](qint64 k) { return runs.hasRunResult(k) || runs.hasBags(k) || runs.hasBag(bag, k); },
        [&](qint64 k) { return runs.getBagCount(k) != 0 || runs.getRunErrorCount(k) != 0; },
        [&](qint64 k) { return runs.hasRunErrors(k) || runs.hasRunReviews(k) || runs.hasRunFindings(k); },
        [&](qint64 k) { return runs.hasBagFindings(k) || runs.hasBagResults(k); },
        [&](qint64 k) { return runs.getRunError(0, error, k) || runs.getRunReview(0, review, k); },
        [&](qint64 k) { return runs.getLastRunFinding(runFinding, runResult, k); },
        [&](qint64 k) { return runs.getLastBagFinding(bag, bagFinding, bagResult, k); },
        [&](qint64 k) { return runs.getBagResultInformation(bag, bagResult, k); },
        [&](qint64 k) { return runs.getInstrumentInformation(instrument, k); },
        [&](qint64 k) { return runs.getLoadingUserInformation(user, k); },
        [&](qint64 k) { return runs.getProductInformation(product, k); },
        [&](qint64 k) { return runs.getRunResultInformation(runResult, k); },
    };
    for (const qint64 key : {qint64(0), qint64(-7), qint64(7)}) {
        SCOPED_TRACE(key);
        for (std::size_t i = 0; i < std::size(refused); ++i)
            EXPECT_FALSE(refused[i](key)) << "operation " << i;
        // For an unknown key the list is left untouched, unlike the known-key case, where "old"
        // was replaced.
        QStringList barcodes{QStringLiteral("kept")};
        runs.getBagBarcodes(barcodes, key);
        EXPECT_EQ(barcodes, QStringList{"kept"});
    }
    // The existing run is unchanged afterwards: instrument 3, two bags and two errors.
    EXPECT_EQ(runs.getInstrumentId(existing), 3);
    EXPECT_EQ(runs.getBagCount(existing), 2);
    EXPECT_EQ(runs.getRunErrorCount(existing), 2);
}
