// The stored catalogues: loading, the lookups of the rest of the program and the lists
// that network centrifuges receive.
#include "tests/data/resultcodes/ResultCodeFixture.h"

namespace {

// Adds helpers that return the bag and run JSON lists the manager builds for network centrifuges.
class ResultCodeLookup : public ResultCodeTest
{
protected:
    QByteArray bagJson()
    {
        // Both builders start from a buffer holding "stale", so the exact comparisons below hold
        // only if a build replaces what the buffer held instead of appending to it.
        QByteArray text("stale");
        manager.buildBagResultCodesJson(text);
        return text;
    }
    QByteArray runJson()
    {
        QByteArray text("stale");
        manager.buildRunResultCodesJson(text);
        return text;
    }
};

TEST_F(ResultCodeLookup, LookupsFindStoredCodesByExactBarcodeAndById)
{
    // After the load, each of the four stored rows answers its lookup by exact barcode, and a
    // found code leaves the collector empty.
    loadFourCodes();
    const qint64 brc002 = manager.getBagResultIdByBarcode(QStringLiteral("BRC002"));
    const qint64 rrc001 = manager.getRunResultIdByBarcode(QStringLiteral("RRC001"));
    EXPECT_NE(brc002, 0);
    EXPECT_NE(rrc001, 0);
    EXPECT_EQ(manager.getBagResultBarcode(brc002), QStringLiteral("BRC002"));
    EXPECT_TRUE(manager.bagResultBarcodeExists(QStringLiteral("BRC001")));
    EXPECT_TRUE(manager.runResultBarcodeExists(QStringLiteral("RRC002")));
    EXPECT_TRUE(codes().empty());

    // Each lookup clears what an earlier one left; what it finds missing stays behind.
    struct Miss
    {
        const char* name;
        std::function<bool()> lookUp;
        int code;
    };
    // Each row names a lookup that must fail and the one code it must leave: "brc001" misses
    // because barcodes compare with their case, "BRC001" is a bag code and so is absent from the
    // run catalogue, and rrc001 + 100 is taken as an ID no bag row carries.
    const Miss misses[] = {
        {"bag barcode in other case",
         [&] { return manager.bagResultBarcodeExists(QStringLiteral("brc001")); }, 60401},
        {"run barcode of the bag catalogue",
         [&] { return manager.runResultBarcodeExists(QStringLiteral("BRC001")); }, 60402},
        {"bag id", [&] { return manager.getBagResultIdByBarcode(QStringLiteral("BRC009")) != 0; }, 60401},
        {"run id", [&] { return manager.getRunResultIdByBarcode(QStringLiteral("RRC009")) != 0; }, 60402},
        {"bag barcode of a run id", [&] { return !manager.getBagResultBarcode(rrc001 + 100).isEmpty(); },
         60403},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.name);
        // The stray code goes in first; a collector holding exactly miss.code afterwards shows the
        // lookup cleared it before reporting.
        ProgramErrorHandler->addError(99999);
        EXPECT_FALSE(miss.lookUp());
        EXPECT_EQ(codes(), std::vector<int>{miss.code});
    }
}

TEST_F(ResultCodeLookup, EmptyCatalogueReportsItsOwnCode)
{
    // Only a run code is stored, so the bag catalogue loads empty; a bag lookup then reports
    // 60101, not the 60401 that a filled catalogue gives for a missing barcode, and the lookup by
    // ID leaves the same 60101.
    storeRun(QStringLiteral("RRC001"));
    ASSERT_TRUE(manager.loadResultCodes());
    EXPECT_FALSE(manager.bagResultBarcodeExists(QStringLiteral("RRC001")));
    EXPECT_EQ(codes(), std::vector<int>{60101});
    EXPECT_EQ(manager.getBagResultBarcode(1), QString());
    EXPECT_EQ(codes(), std::vector<int>{60101});

    ASSERT_TRUE(manager.loadResultCodes());
    TRunResultInformation missing;
    missing.ID = 77;
    EXPECT_FALSE(manager.getRunResult(missing));
    // The stored list does not hold it, so the database is asked, which clears the
    // collector and reports its own code.
    EXPECT_EQ(codes(), std::vector<int>{11506});
}

TEST_F(ResultCodeLookup, BarcodeListsAreSorted)
{
    // The lowercase "brc002" is expected between "BRC001" and "BRC010", so the order ignores case;
    // a plain byte order would put it last.
    storeBag(QStringLiteral("BRC010"));
    storeBag(QStringLiteral("brc002"));
    storeBag(QStringLiteral("BRC001"));
    storeRun(QStringLiteral("RRC002"));
    storeRun(QStringLiteral("RRC001"));
    ASSERT_TRUE(manager.loadResultCodes());
    // Prefilled, and later reused for the run list, so each call must replace the list rather than
    // add to it.
    QStringList list{QStringLiteral("stale")};
    manager.getBagResultBarcodes(list);
    EXPECT_EQ(list, (QStringList{"BRC001", "brc002", "BRC010"}));
    manager.getRunResultBarcodes(list);
    EXPECT_EQ(list, (QStringList{"RRC001", "RRC002"}));
}

// A run stored long ago names a code that has been changed or deleted since: its older row
// still answers.
TEST_F(ResultCodeLookup, OlderVersionsAndDeletedCodesComeFromTheDatabase)
{
    // The modify must give second the ID of a new row: the lookups below find different
    // descriptions under first.ID and second.ID.
    TBagResultInformation first = storeBag(QStringLiteral("BRC001"), QStringLiteral("Beutel undicht"));
    TBagResultInformation second(first);
    second.DESCRIPTION = QStringLiteral("Beutel besch\u00E4digt");
    ASSERT_TRUE(handler.modifyBagResult(first, second));
    TRunResultInformation gone = storeRun(QStringLiteral("RRC001"), QStringLiteral("Unwucht"));
    ASSERT_TRUE(handler.deleteRunResult(gone));
    ASSERT_TRUE(manager.loadResultCodes());

    TBagResultInformation current;
    current.ID = second.ID;
    ASSERT_TRUE(manager.getBagResult(current));
    EXPECT_EQ(current.DESCRIPTION, second.DESCRIPTION);
    EXPECT_EQ(current.FINGERPRINT, second.FINGERPRINT);

    TBagResultInformation older;
    older.ID = first.ID;
    ASSERT_TRUE(manager.getBagResult(older));
    EXPECT_EQ(older.DESCRIPTION, QStringLiteral("Beutel undicht"));
    EXPECT_FALSE(older.isActive());

    TRunResultInformation deleted;
    deleted.ID = gone.ID;
    ASSERT_TRUE(manager.getRunResult(deleted));
    EXPECT_EQ(deleted.BARCODE, QStringLiteral("RRC001"));
    // The deleted run row is still found by its ID, but its barcode no longer counts as existing.
    EXPECT_FALSE(manager.runResultBarcodeExists(QStringLiteral("RRC001")));

    TBagResultsDataArray history;
    ASSERT_TRUE(manager.getBagResultHistory(current, history));
    // The bag history holds the original row and the changed one; the deleted run has only its
    // single row.
    EXPECT_EQ(history.size(), 2u);
    TRunResultsDataArray runHistory;
    ASSERT_TRUE(manager.getRunResultHistory(deleted, runHistory));
    EXPECT_EQ(runHistory.size(), 1u);
}

TEST_F(ResultCodeLookup, RunCodesAreNotReadWhenTheBagReadFails)
{
    // The copy lacks the BAG_RESULTS table, so the load fails on the bag read with 11401 and does
    // not go on to the run row stored next.
    openWithout({QStringLiteral("BAG_RESULTS")});
    storeRun(QStringLiteral("RRC001"));
    EXPECT_FALSE(manager.loadResultCodes());
    EXPECT_EQ(codes(), std::vector<int>{11401});
    // The run catalogue was never loaded, so the lookup misses RRC001 and reports 60102.
    EXPECT_FALSE(manager.runResultBarcodeExists(QStringLiteral("RRC001")));
    EXPECT_EQ(codes(), std::vector<int>{60102});
}

TEST_F(ResultCodeLookup, ReloadReplacesTheStoredCodes)
{
    loadFourCodes();
    // Stored after the load: the manager does not see it until loadResultCodes runs again.
    storeBag(QStringLiteral("BRC003"));
    EXPECT_FALSE(manager.bagResultBarcodeExists(QStringLiteral("BRC003")));
    // A successful load clears this stray code from the collector.
    ProgramErrorHandler->addError(99999);
    ASSERT_TRUE(manager.loadResultCodes());
    EXPECT_TRUE(codes().empty());
    QStringList list;
    manager.getBagResultBarcodes(list);
    EXPECT_EQ(list, (QStringList{"BRC001", "BRC002", "BRC003"}));
}

TEST_F(ResultCodeLookup, NetworkListsCarryIdAndBarcodeInStoredOrder)
{
    storeRun(QStringLiteral("RRC001"), QStringLiteral("Lauf ohne Beanstandung"));
    ASSERT_TRUE(manager.loadResultCodes());
    // An empty bag catalogue builds "[]", which replaces the stale buffer.
    EXPECT_EQ(bagJson(), QByteArray("[]"));

    const TBagResultInformation second = storeBag(QStringLiteral("BRC002"));
    // The barcode holds quotes and a letter outside ASCII: the quotes come out escaped as \" and ä
    // as the single byte 0xE4.
    const TBagResultInformation first = storeBag(QStringLiteral("H\u00E4m \"1\""));
    ASSERT_TRUE(manager.loadResultCodes());
    // Windows-1252 on the wire, like every text the devices receive.
    EXPECT_EQ(bagJson(), QByteArray("[{\"id\":") + QByteArray::number(second.ID) + "," +
                             "\"barcode\":\"BRC002\"},{\"id\":" + QByteArray::number(first.ID) +
                             ",\"barcode\":\"H\xE4m \\\"1\\\"\"}]");
    // The run row is the only row written to the empty run table of the template copy, and the
    // expected text gives it ID 1.
    EXPECT_EQ(runJson(), QByteArray("[{\"id\":1,\"barcode\":\"RRC001\"}]"));
}

} // namespace
