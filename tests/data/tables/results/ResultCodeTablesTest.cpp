// BAG_RESULTS and RUN_RESULTS: the twin catalogues, each with its own table and codes,
// and the codes the generated template starts with.
#include "tests/support/TablesFixture.h"

#include <algorithm>

namespace {

using ResultCodeTables = TablesTest;

// One builder for both catalogue record types; TCode needs BARCODE and DESCRIPTION fields.
template <class TCode>
TCode resultCode(const QString& barcode, const QString& description)
{
    TCode code;
    code.BARCODE = barcode;
    code.DESCRIPTION = description;
    return code;
}

TEST_F(ResultCodeTables, AChangedDescriptionIsANewVersionThatEarlierFindingsDoNotFollow)
{
    auto first =
        resultCode<TBagResultInformation>(QStringLiteral("BRC001"), QStringLiteral("Beutel undicht"));
    ASSERT_TRUE(handler.addBagResult(first));
    // The add stamps the current user as creator.
    EXPECT_EQ(first.CREATED_BY, users.currentUser);
    TBagFindingInformation finding;
    finding.BAG_ID = 12;
    // The finding names the first version's ID.
    finding.BAG_RESULT_ID = first.ID;
    ASSERT_TRUE(handler.addBagFinding(finding));

    // second is a copy of first, ID included; modifyBagResult stores it as a new row whose
    // PARENT_DATASET is the old ID and stamps MODIFIED_BY.
    TBagResultInformation second(first);
    second.DESCRIPTION = QStringLiteral("Beutel besch\u00E4digt");
    ASSERT_TRUE(handler.modifyBagResult(first, second));
    EXPECT_EQ(second.PARENT_DATASET, first.ID);
    EXPECT_EQ(second.MODIFIED_BY, users.currentUser);

    TBagResultsDataArray active;
    ASSERT_TRUE(handler.getActiveBagResults(active));
    ASSERT_EQ(active.size(), 1u);
    // Only the newest version is active.
    EXPECT_EQ(active[0]->ID, second.ID);
    EXPECT_EQ(active[0]->DESCRIPTION, second.DESCRIPTION);
    TBagResultsDataArray history;
    ASSERT_TRUE(handler.getBagResultHistory(second, history));
    ASSERT_EQ(history.size(), 2u);
    // The history holds both versions, with the earlier description second.
    EXPECT_EQ(history[1]->DESCRIPTION, QStringLiteral("Beutel undicht"));

    TBagFindingsDataArray findings;
    ASSERT_TRUE(handler.queryBagFindings(QStringLiteral("SELECT * FROM BAG_FINDINGS"), {}, findings));
    ASSERT_EQ(findings.size(), 1u);
    // The finding still names the first version, not the new one.
    EXPECT_EQ(findings[0]->BAG_RESULT_ID, first.ID);

    // A deleted code is only marked; its rows stay for the findings that name it.
    ASSERT_TRUE(handler.deleteBagResult(second));
    TBagResultsDataArray deleted;
    ASSERT_TRUE(handler.getDeletedBagResults(deleted));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]->DELETED_BY, users.currentUser);
    // Both versions remain as rows after the delete.
    EXPECT_EQ(countRows(QStringLiteral("BAG_RESULTS")), 2);
}

TEST_F(ResultCodeTables, TheRunTwinKeepsItsRowsApart)
{
    auto code = resultCode<TRunResultInformation>(QStringLiteral("RRC001"), QStringLiteral("Unwucht"));
    ASSERT_TRUE(handler.addRunResult(code));
    TRunResultInformation read;
    read.ID = code.ID;
    // getRunResult fills the record by its ID; isEqual and the fingerprint show a full round trip.
    ASSERT_TRUE(handler.getRunResult(read));
    EXPECT_TRUE(read.isEqual(code));
    EXPECT_EQ(read.FINGERPRINT, code.FINGERPRINT);

    TRunResultInformation changed(code);
    changed.BARCODE = QStringLiteral("RRC009");
    ASSERT_TRUE(handler.modifyRunResult(code, changed));
    TRunResultsDataArray history;
    ASSERT_TRUE(handler.getRunResultHistory(changed, history));
    EXPECT_EQ(history.size(), 2u);
    ASSERT_TRUE(handler.deleteRunResult(changed));
    TRunResultsDataArray list;
    ASSERT_TRUE(handler.getDeletedRunResults(list));
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    ASSERT_TRUE(handler.getActiveRunResults(list));
    EXPECT_TRUE(list.empty());
    // queryRunResults runs the given SQL as it stands, so the deleted version is still found by
    // its new barcode.
    ASSERT_TRUE(handler.queryRunResults(QStringLiteral("SELECT * FROM RUN_RESULTS WHERE BARCODE = ?"),
                                        {QStringLiteral("RRC009")}, list));
    EXPECT_EQ(list.size(), 1u);
    // The run catalogue writes nothing into the bag table.
    EXPECT_EQ(countRows(QStringLiteral("BAG_RESULTS")), 0);
}

TEST_F(ResultCodeTables, EachTwinReportsWithItsOwnNumber)
{
    auto bagCode = resultCode<TBagResultInformation>(QStringLiteral("B"), {});
    auto runCode = resultCode<TRunResultInformation>(QStringLiteral("R"), {});
    ASSERT_TRUE(handler.addBagResult(bagCode));
    ASSERT_TRUE(handler.addRunResult(runCode));
    TBagResultsDataArray bagCodes;
    TRunResultsDataArray runCodes;

    // Bag catalogue codes begin with 114 and run catalogue codes with 115: a partial SELECT gives
    // 11405, a non-SELECT statement 11504.
    EXPECT_FALSE(handler.queryBagResults(QStringLiteral("SELECT ID FROM BAG_RESULTS"), {}, bagCodes));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11405});
    EXPECT_FALSE(handler.queryRunResults(QStringLiteral("DELETE FROM RUN_RESULTS"), {}, runCodes));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11504});

    TBagResultInformation missingBag;
    missingBag.ID = 99;
    TRunResultInformation missingRun;
    missingRun.ID = 99;
    // An ID with no row gives 11406 for bags and 11506 for runs.
    EXPECT_FALSE(handler.getBagResult(missingBag));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11406});
    EXPECT_FALSE(handler.getRunResult(missingRun));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11506});

    // The bag table refuses inserts and the run table updates, so the calls below show which kind
    // of write each operation needs.
    tamper(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON BAG_RESULTS BEGIN SELECT RAISE(ABORT, 'x'); END"));
    tamper(QStringLiteral(
        "CREATE TRIGGER refuseRun BEFORE UPDATE ON RUN_RESULTS BEGIN SELECT RAISE(ABORT, 'x'); END"));
    TBagResultInformation nextBag(bagCode);
    // A new version is inserted, so the refused insert fails the modify with 11414.
    EXPECT_FALSE(handler.modifyBagResult(bagCode, nextBag));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11414});
    TRunResultInformation nextRun(runCode);
    // The run modify also updates an existing row, here refused with 11508.
    EXPECT_FALSE(handler.modifyRunResult(runCode, nextRun));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11508});
    // A delete marks the row by an update, so the same trigger refuses it with 11510.
    EXPECT_FALSE(handler.deleteRunResult(runCode));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11510});

    openWithout({QStringLiteral("BAG_RESULTS"), QStringLiteral("RUN_RESULTS")});
    EXPECT_FALSE(handler.deleteBagResult(bagCode));
    // With both tables gone, a delete reports 11401 twice and a read of the run catalogue 11501
    // once.
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{11401, 11401}));
    EXPECT_FALSE(handler.getActiveRunResults(runCodes));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11501});
}

class SeededResultCodes : public SeededTemplateTest
{
protected:
    // The barcodes of the codes, sorted; every code read with a valid fingerprint and a
    // description.
    template <class TList>
    std::vector<QString> validBarcodes(const TList& list)
    {
        // Each code's fingerprint is recomputed from its data with the installation's constant and
        // must match the stored one.
        std::vector<QString> barcodes;
        for (const auto& code : list) {
            QByteArray stream;
            code->writeFingerprintData(stream);
            EXPECT_EQ(code->FINGERPRINT,
                      expectedFingerprint(installedSettings().fingerprintConstant(), stream))
                << code->BARCODE.toStdString();
            EXPECT_FALSE(code->DESCRIPTION.isEmpty());
            barcodes.push_back(code->BARCODE);
        }
        // Sorted so the comparison does not depend on the order the handler returns.
        std::sort(barcodes.begin(), barcodes.end());
        return barcodes;
    }
};

TEST_F(SeededResultCodes, HoldsTheResultCodesTheVirtualCentrifugeOffers)
{
    TRunResultsDataArray runCodes;
    TBagResultsDataArray bagCodes;
    ASSERT_TRUE(handler.getActiveRunResults(runCodes));
    ASSERT_TRUE(handler.getActiveBagResults(bagCodes));
    // Four run codes and four bag codes, each valid and described.
    EXPECT_EQ(validBarcodes(runCodes), (std::vector<QString>{"RRC001", "RRC002", "RRC003", "RRC004"}));
    EXPECT_EQ(validBarcodes(bagCodes), (std::vector<QString>{"BRC001", "BRC002", "BRC003", "BRC004"}));
}

} // namespace
