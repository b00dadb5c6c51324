/*
 * Checks the run-side records byte for byte against hand-built fingerprint streams, then tests how
 * they copy, clear, compare and hold their child lists. The fixtures give every field a distinct
 * value, so a field that writeFingerprintData drops or moves shows up as a byte mismatch. No
 * expected stream holds a record's ID or FINGERPRINT, so the copy tests check those two directly.
 * wholeRunStream adds them for each run and bag, which lets one comparison cover a whole run with
 * its children.
 */
#include "data/BagResultInformationClass.h"
#include "data/BagScheduleInformationClass.h"
#include "data/RunInformationClass.h"
#include "data/RunResultInformationClass.h"

#include "tests/data/records/RecordStreams.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// ID is 20 plus resultId, so the second finding of bagWithFindings has ID 22, which the copy tests
// read directly because the stream leaves ID out. With resultId 12 the stream is BAG_ID 0B,
// BAG_RESULT_ID 0C, CREATED_BY 0D and one unset time.
TBagFindingInformation bagFinding(qint64 resultId)
{
    TBagFindingInformation finding;
    finding.ID = 20 + resultId;
    finding.BAG_ID = 11;
    finding.BAG_RESULT_ID = resultId;
    finding.CREATED_BY = 13;
    return finding;
}

// Finding number index gets BAG_RESULT_ID index + 1, so with two findings getFinding(1) reports 2.
// The bag's own stream holds only RUN_ID, BAG_RESULT_ID and BARCODE, never the findings.
std::unique_ptr<TBagInformation> bagWithFindings(const QString& barcode, int findings)
{
    auto bag = std::make_unique<TBagInformation>();
    bag->ID = 11;
    bag->RUN_ID = 7;
    bag->BARCODE = barcode;
    bag->BAG_RESULT_ID = 8;
    bag->FINGERPRINT = "0123456789abcdef";
    for (int index = 0; index < findings; ++index)
        bag->addFinding(bagFinding(index + 1));
    return bag;
}

// Fills every stored run field with a distinct value and hangs two bags (with two findings and
// with none), one error, one finding and two reviews under it, so one object serves the list-bound
// tests and the deep-copy tests.
std::unique_ptr<TRunInformation> recordedRun()
{
    auto run = std::make_unique<TRunInformation>();
    run->ID = 70;
    run->INSTRUMENT_ID = 1;
    run->LOAD_USER_ID = 2;
    run->UNLOAD_USER_ID = 3;
    run->PRODUCT_ID = 4;
    run->PROCESS_START = 45356.25;
    run->RUN_START = 45356.2604166667;
    run->RUN_END = 45356.3;
    run->PROCESS_END = 45356.31;
    run->FINAL_STATE = -1;
    run->RUN_RESULT_ID = 5;
    run->LOGFILE = "2024-03/run.log";
    // Only the export flag is set, so the flag bytes read 01 00: export first, log file second.
    run->setExportPending(true);
    run->FINGERPRINT = "0123456789abcdef";
    // addBag stores its own copy, so the temporary that bagWithFindings returns can die at the end
    // of this statement.
    run->addBag(*bagWithFindings("B1", 2));
    run->addBag(*bagWithFindings("B2", 0));
    TRunErrorInformation error;
    error.ERROR_CODE = 1234;
    run->addRunError(error);
    TRunFindingInformation finding;
    finding.COMMENT = "Hämolyse";
    run->addRunFinding(finding);
    TRunReviewInformation review;
    review.REVIEW_CODE = 17;
    run->addRunReview(review);
    review.REVIEW_CODE = 18;
    run->addRunReview(review);
    return run;
}

// Everything a run holds, children included, as one byte sequence for comparisons.
QByteArray wholeRunStream(const TRunInformation& run)
{
    // writeFingerprintData leaves out ID and FINGERPRINT, so both are prefixed here for the run
    // and for each bag. Children are appended in list order, so reordering a list also changes the
    // result.
    QByteArray stream = QByteArray::number(run.ID) + run.FINGERPRINT.toLatin1();
    run.writeFingerprintData(stream);
    for (int index = 0; index < run.getBagCount(); ++index) {
        const TBagInformation* bag = run.getBag(index);
        stream += QByteArray::number(bag->ID) + bag->FINGERPRINT.toLatin1();
        bag->writeFingerprintData(stream);
        for (int finding = 0; finding < bag->getFindingCount(); ++finding)
            bag->getFinding(finding)->writeFingerprintData(stream);
    }
    for (int index = 0; index < run.getRunErrorCount(); ++index)
        run.getRunError(index)->writeFingerprintData(stream);
    for (int index = 0; index < run.getRunFindingCount(); ++index)
        run.getRunFinding(index)->writeFingerprintData(stream);
    for (int index = 0; index < run.getRunReviewCount(); ++index)
        run.getRunReview(index)->writeFingerprintData(stream);
    return stream;
}

// Run and bag result codes share this field set and produce the same stream, so one builder serves
// both types.
template <class TResult>
TResult resultCode()
{
    TResult result;
    result.ID = 30;
    result.BARCODE = "R1";
    result.DESCRIPTION = "Gerinnsel";
    result.TIME_CREATED = 45000.5;
    result.CREATED_BY = 1;
    result.TIME_MODIFIED = 45001;
    result.MODIFIED_BY = 2;
    result.DELETED_BY = 3;
    result.ACTIVATED_BY = 4;
    result.setActive(true);
    result.PARENT_DATASET = 5;
    result.FINGERPRINT = "0123456789abcdef";
    return result;
}

} // namespace

TEST(RunRecords, StreamsMatchTheirLayoutByteForByte)
{
    TRunErrorInformation error;
    error.ID = 1;
    error.RUN_ID = 7;
    error.ERROR_TIME = 45356.5;
    error.ERROR_CODE = 1234;
    error.ERROR_VALUE = -2;
    TRunReviewInformation review;
    review.ID = 2;
    review.RUN_ID = 7;
    review.REVIEW_TIME = 45356.5;
    review.REVIEW_CODE = 1234;
    review.REVIEW_VALUE = -2;
    TRunFindingInformation runFinding;
    runFinding.ID = 3;
    runFinding.RUN_ID = 7;
    runFinding.RUN_RESULT_ID = 9;
    runFinding.TIME_CREATED = 45357;
    runFinding.CREATED_BY = 10;
    runFinding.COMMENT = "Hämolyse";
    TBagScheduleInformation schedule;
    schedule.ID = 4;
    schedule.BAG_BARCODE = "B1";
    schedule.PRODUCT_BARCODE = "PRD-1";
    schedule.TIME_INVALIDATED = 45400.5;
    // Result layout: CREATED_BY, MODIFIED_BY, DELETED_BY and ACTIVATED_BY as 8-byte values, one
    // active byte and PARENT_DATASET. BARCODE and DESCRIPTION follow, then TIME_CREATED,
    // TIME_MODIFIED and two unset times.
    const QByteArray resultStream =
        hexBytes("0100000000000000 0200000000000000 0300000000000000 0400000000000000 01 0500000000000000") +
        "R1" + "Gerinnsel" + "45000.500000" + "45001.000000" + "0.000000" + "0.000000";

    struct Case
    {
        const char* name;
        QByteArray stream;
        QByteArray expected;
    };
    // A run streams as INSTRUMENT_ID, LOAD_USER_ID, UNLOAD_USER_ID, PRODUCT_ID, the 4-byte
    // FINAL_STATE (-1 is FFFFFFFF) and RUN_RESULT_ID. Then come the export and log-file flags,
    // LOGFILE and four six-decimal times, so 45356.2604166667 becomes 45356.260417. An error or a
    // review is RUN_ID, then code 1234 as D2040000 and value -2 as FEFFFFFF, then its time. The ä
    // in the finding becomes the single byte E4. Dropping TIME_ACTIVATED and ACTIVATED_BY removes
    // the 04 value and one of the two trailing zero times.
    const Case cases[] = {
        {"run", streamOf(*recordedRun()),
         hexBytes("0100000000000000 0200000000000000 0300000000000000 0400000000000000 FFFFFFFF"
                  "0500000000000000 01 00") +
             "2024-03/run.log" + "45356.250000" + "45356.260417" + "45356.300000" + "45356.310000"},
        {"bag", streamOf(*bagWithFindings("B123", 2)),
         hexBytes("0700000000000000 0800000000000000") + "B123"},
        {"run error", streamOf(error), hexBytes("0700000000000000 D2040000 FEFFFFFF") + "45356.500000"},
        {"run review", streamOf(review), hexBytes("0700000000000000 D2040000 FEFFFFFF") + "45356.500000"},
        {"run finding", streamOf(runFinding),
         hexBytes("0700000000000000 0900000000000000 0A00000000000000") +
             "H\xE4"
             "molyse" +
             "45357.000000"},
        {"bag finding", streamOf(bagFinding(12)),
         hexBytes("0B00000000000000 0C00000000000000 0D00000000000000") + "0.000000"},
        {"run result", streamOf(resultCode<TRunResultInformation>()), resultStream},
        {"bag result", streamOf(resultCode<TBagResultInformation>()), resultStream},
        // As a file of an older schema, without the columns that later ones added, signed it.
        {"bag result without its later columns",
         streamOf(resultCode<TBagResultInformation>(), {"TIME_ACTIVATED", "ACTIVATED_BY"}),
         hexBytes("0100000000000000 0200000000000000 0300000000000000 01 0500000000000000") + "R1" +
             "Gerinnsel" + "45000.500000" + "45001.000000" + "0.000000"},
        {"bag schedule", streamOf(schedule), QByteArray("B1PRD-1") + "45400.500000"},
        // Empty barcodes leave nothing but the time.
        {"empty bag schedule", streamOf(TBagScheduleInformation()), "0.000000"},
    };
    // Comparing spaced hex texts instead of raw arrays makes a failure print the differing bytes
    // readably, and SCOPED_TRACE names the case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.stream.toHex(' '), c.expected.toHex(' '));
    }
    // 46 is four 8-byte IDs, the 4-byte FINAL_STATE, the 8-byte RUN_RESULT_ID and two flag bytes.
    // Each default time adds the eight characters of 0.000000.
    EXPECT_EQ(streamOf(TRunInformation()).size(), 46 + 4 * 8);
    EXPECT_EQ(streamOf(TBagInformation()).size(), 16);
    // A default finding is RUN_ID, RUN_RESULT_ID and CREATED_BY (24 bytes) plus one time. The
    // empty COMMENT adds nothing.
    EXPECT_EQ(streamOf(TRunFindingInformation()).size(), 24 + 8);
    // 41 is CREATED_BY, MODIFIED_BY, DELETED_BY and ACTIVATED_BY at 8 bytes each, one active byte
    // and the 8-byte PARENT_DATASET.
    EXPECT_EQ(streamOf(TRunResultInformation()).size(), 41 + 4 * 8);
}

// The two pending flags must set independently and sit at stream offsets 44 and 45, after 4*8 + 4
// + 8 bytes of fixed fields.
TEST(RunRecords, BothPendingFlagsCountExportFirst)
{
    struct Case
    {
        bool logFilePending, exportPending;
        const char* flagBytes;
    };
    const Case cases[] = {
        {false, false, "0000"}, {true, false, "0001"}, {false, true, "0100"}, {true, true, "0101"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flagBytes);
        TRunInformation run;
        run.setLogFilePending(c.logFilePending);
        run.setExportPending(c.exportPending);
        EXPECT_EQ(run.isLogFilePending(), c.logFilePending);
        EXPECT_EQ(run.isExportPending(), c.exportPending);
        // For log-file pending alone the bytes are 00 01, which places the export flag before the
        // log-file flag.
        EXPECT_EQ(streamOf(run).mid(44, 2), hexBytes(c.flagBytes));
    }
}

TEST(RunRecords, NewRunIsEmpty)
{
    const TRunInformation run;
    EXPECT_EQ(run.ID, 0);
    EXPECT_EQ(run.FINAL_STATE, 0);
    EXPECT_TRUE(run.LOGFILE.isEmpty());
    EXPECT_FALSE(run.isLogFilePending());
    EXPECT_FALSE(run.isExportPending());
    EXPECT_EQ(run.getBagCount() + run.getRunErrorCount() + run.getRunFindingCount() + run.getRunReviewCount(),
              0);
    // A default run writes 46 zero bytes and four zero times. The empty LOGFILE contributes
    // nothing.
    EXPECT_EQ(streamOf(run), QByteArray(46, '\0') + "0.000000" + "0.000000" + "0.000000" + "0.000000");
}

TEST(RunRecords, ChildListsHoldClonesAndAnswerNilPastTheEnd)
{
    auto run = recordedRun();
    // recordedRun has two bags, one error, one finding and two reviews, so each of these indexes
    // is out of range and must give nullptr.
    EXPECT_EQ(run->getBag(2), nullptr);
    EXPECT_EQ(run->getBag(-1), nullptr);
    EXPECT_EQ(run->getRunError(1), nullptr);
    EXPECT_EQ(run->getRunFinding(1), nullptr);
    EXPECT_EQ(run->getRunReview(2), nullptr);
    EXPECT_EQ(run->getRunReview(1)->REVIEW_CODE, 18);

    // The passed bag and its findings go away; the run's clone keeps its own.
    auto passed = std::make_unique<TBagInformation>();
    passed->BARCODE = "B3";
    passed->addFinding(bagFinding(1));
    passed->addFinding(bagFinding(2));
    // The run copies the bag and its findings here, so resetting passed on the next line must
    // leave the stored clone intact.
    run->addBag(*passed);
    passed.reset();
    ASSERT_EQ(run->getBagCount(), 3);
    const TBagInformation* kept = run->getBag(2);
    EXPECT_EQ(kept->BARCODE, "B3");
    ASSERT_EQ(kept->getFindingCount(), 2);
    // The second finding came from bagFinding(2), so its BAG_RESULT_ID is 2, and index 2 is past
    // the end.
    EXPECT_EQ(kept->getFinding(1)->BAG_RESULT_ID, 2);
    EXPECT_EQ(kept->getFinding(2), nullptr);

    run->clearBags();
    run->clearRunErrors();
    run->clearRunFindings();
    run->clearRunReviews();
    EXPECT_EQ(run->getBagCount() + run->getRunErrorCount() + run->getRunFindingCount() +
                  run->getRunReviewCount(),
              0);
}

TEST(RunRecords, AssignAndCloneReplaceEveryListDeeply)
{
    const auto source = recordedRun();
    const QByteArray expected = wholeRunStream(*source);
    // clone must copy every list deeply. Equal streams prove the contents match, and different
    // pointers for bag 0 and its first finding prove they are new objects.
    const auto clone = source->clone();
    EXPECT_EQ(wholeRunStream(*clone), expected);
    EXPECT_NE(clone->getBag(0), source->getBag(0));
    EXPECT_NE(clone->getBag(0)->getFinding(0), source->getBag(0)->getFinding(0));

    // Assigning an empty run to one with three bags frees them and leaves none.
    TRunInformation target;
    for (int index = 0; index < 3; ++index)
        target.addBag(*bagWithFindings("old", 1));
    target.addRunReview(TRunReviewInformation());
    target.setLogFilePending(true);
    // Assigning an empty run must drop the three bags and the review and reset the log-file flag,
    // not merge into the existing lists.
    target.assign(TRunInformation());
    EXPECT_EQ(target.getBagCount(), 0);
    EXPECT_EQ(target.getRunReviewCount(), 0);
    EXPECT_FALSE(target.isLogFilePending());

    target.assign(*source);
    EXPECT_EQ(wholeRunStream(target), expected);
    // Edits made through the source after assign and clone must reach neither copy, which they
    // would if any child were shared.
    source->getBag(0)->getFinding(0)->COMMENT = "changed";
    source->getRunError(0)->ERROR_VALUE = 5;
    EXPECT_EQ(wholeRunStream(target), expected);
    EXPECT_EQ(wholeRunStream(*clone), expected);

    // Self-assignment must leave every list and field as it was.
    target.assign(target);
    EXPECT_EQ(wholeRunStream(target), expected);
}

// Records without child lists, and the bag with its findings, must also copy fields the stream
// leaves out, so ID and FINGERPRINT are checked directly.
TEST(RunRecords, PlainRecordCopiesAreComplete)
{
    const auto bag = bagWithFindings("B1", 2);
    const auto bagClone = bag->clone();
    EXPECT_EQ(bagClone->ID, 11);
    EXPECT_EQ(bagClone->FINGERPRINT, bag->FINGERPRINT);
    EXPECT_EQ(streamOf(*bagClone), streamOf(*bag));
    ASSERT_EQ(bagClone->getFindingCount(), 2);
    // Finding index 1 was built with resultId 2, so its ID is 20 + 2 = 22.
    EXPECT_EQ(bagClone->getFinding(1)->ID, 22);

    TRunFindingInformation finding;
    finding.ID = 1;
    finding.FINGERPRINT = "INVALID";
    finding.COMMENT = "x";
    TRunFindingInformation assigned;
    assigned.assign(finding);
    EXPECT_EQ(assigned.ID, 1);
    EXPECT_EQ(assigned.FINGERPRINT, "INVALID");
    EXPECT_EQ(streamOf(assigned), streamOf(finding));

    TBagScheduleInformation schedule;
    schedule.ID = 4;
    schedule.BAG_BARCODE = "B1";
    schedule.TIME_INVALIDATED = 1.5;
    const auto scheduleClone = schedule.clone();
    EXPECT_EQ(scheduleClone->ID, 4);
    EXPECT_EQ(streamOf(*scheduleClone), streamOf(schedule));
}

// isEqual and getChanges look only at BARCODE and DESCRIPTION, case-sensitively. getChanges
// returns true when nothing differs and always replaces the list's old content. Each line quotes
// the field name, the new value and the old value, and the description's own comma and quotes
// appear unaltered.
TEST(RunRecords, ResultCodesCompareTheirCodeAndDescriptionOnly)
{
    struct Case
    {
        const char* name;
        std::function<void(TBagResultInformation&)> edit;
        QStringList changes;
    };
    const Case cases[] = {
        {"audit block",
         [](auto& r) {
             r.ID = 1;
             r.TIME_CREATED = 1;
             r.CREATED_BY = 9;
             r.TIME_DELETED = 45002;
             r.setActive(false);
             r.PARENT_DATASET = 0;
             r.FINGERPRINT = "INVALID";
         },
         {}},
        {"barcode case", [](auto& r) { r.BARCODE = "r1"; }, {R"("barcode","r1","R1")"}},
        {"both",
         [](auto& r) {
             r.BARCODE = "R2";
             r.DESCRIPTION = R"(Gerinnsel, "groß")";
         },
         {R"("barcode","R2","R1")", R"("description","Gerinnsel, "groß"","Gerinnsel")"}},
    };
    const auto older = resultCode<TBagResultInformation>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBagResultInformation newer = older;
        c.edit(newer);
        EXPECT_EQ(newer.isEqual(older), c.changes.isEmpty());
        // The stale line must vanish whether or not a change is found.
        QStringList list{"stale line"};
        EXPECT_EQ(newer.getChanges(older, list), c.changes.isEmpty());
        EXPECT_EQ(list, c.changes);
    }

    const auto runResult = resultCode<TRunResultInformation>();
    const auto clone = runResult.clone();
    EXPECT_EQ(clone->ID, 30);
    EXPECT_EQ(clone->FINGERPRINT, runResult.FINGERPRINT);
    EXPECT_EQ(streamOf(*clone), streamOf(runResult));
    // clear resets ID, FINGERPRINT and the active flag as well as the streamed fields, leaving a
    // record that streams like a default one.
    TRunResultInformation cleared = runResult;
    cleared.clear();
    EXPECT_EQ(cleared.ID, 0);
    EXPECT_TRUE(cleared.FINGERPRINT.isEmpty());
    EXPECT_FALSE(cleared.isActive());
    EXPECT_EQ(streamOf(cleared), streamOf(TRunResultInformation()));
}
