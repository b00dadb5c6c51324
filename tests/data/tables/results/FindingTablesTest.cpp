// BAG_FINDINGS and RUN_FINDINGS: a finding given later is stamped by the handler; the
// findings of a run store are written as their records hold them.
#include "tests/support/TablesFixture.h"

namespace {

using FindingTables = TablesTest;

// Builds a finding carrying the device's own time and user; code 3 gives the comment "Befund 3".
std::unique_ptr<TBagFindingInformation> bagFinding(qint64 bag, qint64 code, TDateTime made, qint64 user)
{
    auto finding = std::make_unique<TBagFindingInformation>();
    finding->BAG_ID = bag;
    finding->BAG_RESULT_ID = code;
    finding->TIME_CREATED = made;
    finding->CREATED_BY = user;
    finding->COMMENT = QStringLiteral("Befund %1").arg(code);
    return finding;
}

TEST_F(FindingTables, AFindingGivenLaterIsMadeNowByTheCurrentUser)
{
    TRunFindingInformation finding;
    finding.RUN_ID = 3;
    finding.RUN_RESULT_ID = 2;
    finding.COMMENT = QStringLiteral("R\u00FCckfrage Labor");
    // Moving the clock on by 1.5 s makes "now" differ from the fixture's start, so the stamp check
    // shows the handler read the clock at the add.
    clock.advanceSeconds(1.5);
    ASSERT_TRUE(handler.addRunFinding(finding));
    EXPECT_GT(finding.ID, 0);
    // Compared with the clock rounded to six decimals, the precision the stamped value is checked
    // at.
    EXPECT_EQ(finding.TIME_CREATED, roundTo6Decimals(clock.now()));
    // CREATED_BY started at 0 and is overwritten with the current user.
    EXPECT_EQ(finding.CREATED_BY, users.currentUser);

    TRunFindingsDataArray list;
    // Reading back by RUN_ID shows the stored row matches the stamped record column for column,
    // fingerprint included.
    ASSERT_TRUE(
        handler.queryRunFindings(QStringLiteral("SELECT * FROM RUN_FINDINGS WHERE RUN_ID = ?"), {3}, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->RUN_RESULT_ID, 2);
    EXPECT_EQ(list[0]->TIME_CREATED, finding.TIME_CREATED);
    EXPECT_EQ(list[0]->CREATED_BY, users.currentUser);
    EXPECT_EQ(list[0]->COMMENT, finding.COMMENT);
    EXPECT_EQ(list[0]->FINGERPRINT, finding.FINGERPRINT);
    // Nothing spills into the bag table.
    EXPECT_EQ(countRows(QStringLiteral("BAG_FINDINGS")), 0);
}

TEST_F(FindingTables, OneFindingForSeveralRowsIsWrittenWhollyOrNotAtAll)
{
    TBagFindingInformation finding;
    finding.BAG_ID = 99;
    finding.BAG_RESULT_ID = 4;
    finding.COMMENT = QStringLiteral("Nachkontrolle");
    clock.advanceSeconds(2);
    // One row per bag ID in the list, each a copy of the finding stamped with the same time and
    // user.
    ASSERT_TRUE(handler.addBagFindingToBags(finding, {7, 8, 9}));
    TBagFindingsDataArray written;
    ASSERT_TRUE(handler.queryBagFindings(QStringLiteral("SELECT * FROM BAG_FINDINGS ORDER BY ID"), {}, written));
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Ordered by ID, row i belongs to the i-th bag given: 7, 8, 9.
        EXPECT_EQ(written[i]->BAG_ID, qint64(7 + i));
        EXPECT_EQ(written[i]->BAG_RESULT_ID, 4);
        EXPECT_EQ(written[i]->COMMENT, finding.COMMENT);
        EXPECT_EQ(written[i]->TIME_CREATED, roundTo6Decimals(clock.now()));
        EXPECT_EQ(written[i]->CREATED_BY, users.currentUser);
        EXPECT_NE(written[i]->FINGERPRINT, QStringLiteral("INVALID"));
    }

    // The third run refuses: the two before it are taken back.
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUN_FINDINGS WHEN NEW.RUN_ID = 3 "
                          "BEGIN SELECT RAISE(ABORT, 'x'); END"));
    TRunFindingInformation runFinding;
    runFinding.RUN_RESULT_ID = 1;
    // With runs {1, 2, 3, 4} the trigger refuses run 3; the rows for 1 and 2 are taken back, so
    // the count stays 0 and only 11714 is reported.
    EXPECT_FALSE(handler.addRunFindingToRuns(runFinding, {1, 2, 3, 4}));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11714});
    EXPECT_EQ(countRows(QStringLiteral("RUN_FINDINGS")), 0);
    // Without run 3 the same call succeeds, which also shows the failed call left no transaction
    // open.
    ASSERT_TRUE(handler.addRunFindingToRuns(runFinding, {1, 2}));
    EXPECT_EQ(countRows(QStringLiteral("RUN_FINDINGS")), 2);
}

TEST_F(FindingTables, TheFindingsOfABagComeBackOldestFirst)
{
    // Written as the records hold them: the device's times and users, not now.
    TBagFindingsDataArray findings;
    // Bag 8's findings are given at 0.5, 0.25 and 0.75 days, so insertion order differs from time
    // order.
    findings.push_back(bagFinding(8, 1, 45300.5, 11));
    findings.push_back(bagFinding(8, 2, 45300.25, 12));
    findings.push_back(bagFinding(9, 3, 45300.0, 13));
    findings.push_back(bagFinding(8, 4, 45300.75, 14));
    // addRunFindings below stops when a code is already collected, so the list is emptied before
    // the batch add.
    ProgramErrorHandler->clearErrors();
    ASSERT_TRUE(handler.addBagFindings(findings));
    EXPECT_EQ(findings[1]->ID, findings[0]->ID + 1);
    // Unlike addBagFinding and addRunFinding, the batch add keeps the given user 12 instead of the
    // current one.
    EXPECT_EQ(findings[1]->CREATED_BY, 12);

    // The query of the run reader.
    TBagFindingsDataArray read;
    ASSERT_TRUE(handler.queryBagFindings(
        QStringLiteral("SELECT * FROM BAG_FINDINGS WHERE BAG_ID = ? ORDER BY TIME_CREATED ASC"), {8}, read));
    std::vector<qint64> codes;
    for (const auto& finding : read) {
        codes.push_back(finding->BAG_RESULT_ID);
        EXPECT_NE(finding->FINGERPRINT, QStringLiteral("INVALID"));
    }
    EXPECT_EQ(codes, (std::vector<qint64>{2, 1, 4}));
}

TEST_F(FindingTables, InsideARunStoreAFailureStaysCollectedAndStopsTheRest)
{
    TRunFindingsDataArray findings;
    for (int i = 0; i < 3; ++i) {
        findings.push_back(std::make_unique<TRunFindingInformation>());
        findings.back()->RUN_ID = 5;
        findings.back()->RUN_RESULT_ID = i + 1;
    }
    // A code an earlier step of the store collected: nothing more is written.
    ProgramErrorHandler->clearErrors();
    ProgramErrorHandler->addError(11814);
    // With 11814 already collected the call returns false, writes no row and adds no code of its
    // own.
    EXPECT_FALSE(handler.addRunFindings(findings));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11814});
    EXPECT_EQ(countRows(QStringLiteral("RUN_FINDINGS")), 0);

    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUN_FINDINGS WHEN NEW.RUN_RESULT_ID = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'x'); END"));
    ProgramErrorHandler->clearErrors();
    // The trigger refuses the second finding: 11714 is reported, the first finding received an ID
    // and the third was never tried.
    EXPECT_FALSE(handler.addRunFindings(findings));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11714});
    EXPECT_GT(findings[0]->ID, 0);
    EXPECT_EQ(findings[2]->ID, 0) << "the finding after the failure is not written";

    TBagFindingsDataArray bagFindings;
    bagFindings.push_back(bagFinding(1, 1, 45300.0, 1));
    openWithout({QStringLiteral("BAG_FINDINGS")});
    ProgramErrorHandler->clearErrors();
    // With BAG_FINDINGS gone, the batch add and the single add both report 11601.
    EXPECT_FALSE(handler.addBagFindings(bagFindings));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11601});
    TBagFindingInformation later;
    EXPECT_FALSE(handler.addBagFinding(later));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11601});
}

} // namespace
