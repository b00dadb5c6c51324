// Versioned rows: adding, changing, deleting and updating in place, the lists and the
// version history, on the result-code and instrument tables.
#include "tests/support/VersioningFixture.h"

namespace {

using RowVersioning = VersioningTest;

// Gives the IDs in list order, so the tests can compare order as well as membership.
std::vector<qint64> idsOf(const TRunResultsDataArray& list)
{
    std::vector<qint64> ids;
    for (const auto& record : list)
        ids.push_back(record->ID);
    return ids;
}

TEST_F(RowVersioning, AnAddedEntityIsOneActiveFirstVersion)
{
    // Nobody logged on: the creator is 0.
    TRunResultInformation code = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"), 0);
    EXPECT_GT(code.ID, 0);
    // The creation time is the fixture clock's start, rounded to six decimals as the file keeps
    // it.
    EXPECT_EQ(code.TIME_CREATED, roundTo6Decimals(encodeDateTime(2024, 3, 5, 8, 0, 0)));
    EXPECT_EQ(code.CREATED_BY, 0);
    EXPECT_TRUE(code.isActive());
    EXPECT_EQ(code.PARENT_DATASET, 0);
    // FINGERPRINT holds 16 characters.
    EXPECT_EQ(code.FINGERPRINT.size(), 16);

    TRunResultInformation read;
    read.ID = code.ID;
    ASSERT_TRUE(handler.getRecord(read));
    EXPECT_EQ(read.BARCODE, QStringLiteral("RC1"));
    EXPECT_EQ(read.CREATED_BY, 0);
    EXPECT_EQ(read.FINGERPRINT, code.FINGERPRINT);

    TRunResultsDataArray history;
    // A first version has no parent, so its history is just itself.
    ASSERT_TRUE(handler.getRecordHistory(code, history));
    EXPECT_EQ(idsOf(history), std::vector<qint64>{code.ID});
}

TEST_F(RowVersioning, AChangeChainsANewActiveVersionToTheOldOne)
{
    TRunResultInformation first = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"), 7);
    TRunResultInformation second(first);
    second.DESCRIPTION = QStringLiteral("zwei");
    clock.advanceMinutes(5);
    ASSERT_TRUE(handler.modifyRecord(first, second, 8));
    TRunResultInformation third(second);
    third.DESCRIPTION = QStringLiteral("drei");
    clock.advanceMinutes(5);
    ASSERT_TRUE(handler.modifyRecord(second, third, 9));

    EXPECT_FALSE(first.isActive());
    // Each modify sets the ID of the new record to the new row and chains it to the old one
    // through PARENT_DATASET.
    EXPECT_EQ(second.PARENT_DATASET, first.ID);
    EXPECT_EQ(third.PARENT_DATASET, second.ID);
    EXPECT_EQ(third.MODIFIED_BY, 9);
    EXPECT_EQ(third.CREATED_BY, 7) << "the creator is carried over";
    EXPECT_EQ(third.TIME_CREATED, first.TIME_CREATED);
    EXPECT_GT(third.TIME_MODIFIED, second.TIME_MODIFIED);

    TRunResultsDataArray active;
    ASSERT_TRUE(handler.getActiveRecords(active));
    EXPECT_EQ(idsOf(active), std::vector<qint64>{third.ID});
    EXPECT_EQ(active[0]->DESCRIPTION, QStringLiteral("drei"));

    // Every version keeps a fingerprint of its own that matches.
    TRunResultsDataArray history;
    ASSERT_TRUE(handler.getRecordHistory(third, history));
    // The history runs from the newest version back through the parent links.
    EXPECT_EQ(idsOf(history), (std::vector<qint64>{third.ID, second.ID, first.ID}));
    for (const auto& version : history)
        EXPECT_NE(version->FINGERPRINT, QStringLiteral("INVALID")) << version->ID;
    EXPECT_EQ(history[2]->DESCRIPTION, QStringLiteral("eins"));
    EXPECT_FALSE(history[1]->isActive());

    // The history is appended to what the list holds.
    ASSERT_TRUE(handler.getRecordHistory(first, history));
    // History is appended: the three entries already there plus the one version reachable from
    // first, whose parent is 0, make four.
    EXPECT_EQ(history.size(), 4u);
}

TEST_F(RowVersioning, AChangeOfAVersionThatIsNoLongerActiveWritesNothing)
{
    struct Case
    {
        const char* name;
        QString meanwhile;
    };
    const Case cases[] = {
        {"removed from the file", QStringLiteral("DELETE FROM RUN_RESULTS WHERE ID = ?")},
        {"deleted",
         QStringLiteral("UPDATE RUN_RESULTS SET DATASET_ACTIVE = 0, TIME_DELETED = 45000 WHERE ID = ?")},
        {"replaced by another change",
         QStringLiteral("UPDATE RUN_RESULTS SET DATASET_ACTIVE = 0 WHERE ID = ?")},
    };
    // Each case stores a fresh row, so row counts are taken before each write instead of assumed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRunResultInformation stored = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
        tamper(c.meanwhile, {stored.ID});
        const qint64 rowsBefore = countRows(QStringLiteral("RUN_RESULTS"));
        const qint64 activeBefore = countRows(QStringLiteral("RUN_RESULTS WHERE DATASET_ACTIVE <> 0"));

        TRunResultInformation changed(stored);
        changed.DESCRIPTION = QStringLiteral("zwei");
        EXPECT_FALSE(handler.modifyRecord(stored, changed, 8));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11508});
        // A refused change leaves the new record's ID as the old one's, since no row was inserted.
        EXPECT_EQ(changed.ID, stored.ID) << "no new ID for a version that was not stored";
        EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), rowsBefore);
        EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS WHERE DATASET_ACTIVE <> 0")), activeBefore);
    }
}

TEST_F(RowVersioning, AFailedInsertOfTheNewVersionLeavesTheOldOneActive)
{
    TRunResultInformation stored = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    // The trigger makes SQLite abort every insert into the table, which simulates a failed write
    // of the new version.
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUN_RESULTS "
                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    TRunResultInformation changed(stored);
    changed.DESCRIPTION = QStringLiteral("zwei");
    EXPECT_FALSE(handler.modifyRecord(stored, changed, 8));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11514});
    TProgramErrorObject error;
    // Index 0 is the first error collected; its detail carries the message raised by SQLite.
    ProgramErrorHandler->getError(0, error);
    EXPECT_EQ(error.detail, QStringLiteral("disk full"));

    TResultTable row = DatabaseFiles::select(
        database, QStringLiteral("SELECT DATASET_ACTIVE, FINGERPRINT FROM RUN_RESULTS WHERE ID = ?"),
        {stored.ID});
    // The old version is still active in the file, so the failed insert did not leave it
    // deactivated.
    EXPECT_EQ(row.fieldAsInteger(QStringLiteral("DATASET_ACTIVE")), 1);
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 1);
    TRunResultInformation read;
    read.ID = stored.ID;
    ASSERT_TRUE(handler.getRecord(read));
    EXPECT_TRUE(read.isActive());
    // The old row's fingerprint still matches, so it was not rewritten in the failed attempt.
    EXPECT_NE(read.FINGERPRINT, QStringLiteral("INVALID"));
}

TEST_F(RowVersioning, ADeletedEntityIsOnlyInTheDeletedList)
{
    TRunResultInformation kept = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    TRunResultInformation gone = storedRunResult(QStringLiteral("RC2"), QStringLiteral("zwei"));
    clock.advanceMinutes(1);
    ASSERT_TRUE(handler.deleteRecord(gone, 5));
    EXPECT_FALSE(gone.isActive());
    EXPECT_EQ(gone.DELETED_BY, 5);
    // A delete only marks the row; both rows stay in the table.
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 2) << "nothing is removed";

    TRunResultsDataArray active;
    TRunResultsDataArray deleted;
    ASSERT_TRUE(handler.getActiveRecords(active));
    ASSERT_TRUE(handler.getDeletedRecords(deleted));
    EXPECT_EQ(idsOf(active), std::vector<qint64>{kept.ID});
    EXPECT_EQ(idsOf(deleted), std::vector<qint64>{gone.ID});
    // The deletion time is the clock's start plus the one minute advanced, rounded to six
    // decimals.
    EXPECT_EQ(deleted[0]->TIME_DELETED, roundTo6Decimals(encodeDateTime(2024, 3, 5, 8, 1, 0)));
    EXPECT_EQ(deleted[0]->FINGERPRINT, gone.FINGERPRINT);

    // A version that a change replaced is in neither list.
    TRunResultInformation changed(kept);
    changed.DESCRIPTION = QStringLiteral("neu");
    ASSERT_TRUE(handler.modifyRecord(kept, changed, 5));
    active.clear();
    deleted.clear();
    ASSERT_TRUE(handler.getActiveRecords(active));
    ASSERT_TRUE(handler.getDeletedRecords(deleted));
    EXPECT_EQ(idsOf(active), std::vector<qint64>{changed.ID});
    EXPECT_EQ(idsOf(deleted), std::vector<qint64>{gone.ID});
}

TEST_F(RowVersioning, ADeleteWithoutItsTableAddsTheMissingTableCode)
{
    TRunResultInformation code = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    handler.closeDatabase();
    // With the database closed, the not-open code comes first and the table code is added after
    // it.
    EXPECT_FALSE(handler.deleteRecord(code, 5));
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{dbNotOpen, 11501}));

    ASSERT_TRUE(handler.openDatabase(
        files.fromTemplate({QStringLiteral("DROP TABLE RUN_RESULTS")}, QStringLiteral("without.data"))));
    // With the table missing, 11501 is reported twice.
    EXPECT_FALSE(handler.deleteRecord(code, 5));
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{11501, 11501}));
}

TEST_F(RowVersioning, AFieldUpdateRewritesTheRowInPlace)
{
    TInstrumentInformation instrument;
    instrument.DESCRIPTION = QStringLiteral("Zentrifuge 1");
    ASSERT_TRUE(handler.addRecord(instrument, 1));
    const qint64 id = instrument.ID;
    const QString before = instrument.FINGERPRINT;

    instrument.setProgramUpdate(true);
    instrument.DESCRIPTION = QStringLiteral("not among the named columns");
    // Only the named columns are written, in place; the fingerprint is computed over the whole
    // record in memory, including the unwritten description.
    ASSERT_TRUE(handler.updateRecordFields(instrument, {"PROGRAM_UPDATE", "USER_UPDATE"}));
    EXPECT_EQ(instrument.ID, id);
    EXPECT_NE(instrument.FINGERPRINT, before);
    EXPECT_EQ(storedFingerprint(QStringLiteral("INSTRUMENTS"), id), instrument.FINGERPRINT);

    TInstrumentsDataArray list;
    ASSERT_TRUE(handler.getActiveRecords(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->ID, id);
    EXPECT_EQ(list[0]->PARENT_DATASET, 0);
    EXPECT_TRUE(list[0]->isProgramUpdate());
    EXPECT_EQ(list[0]->DESCRIPTION, QStringLiteral("Zentrifuge 1"));
    // Only the named columns were written, so the row no longer matches the record in
    // memory: the fingerprint covers the description too.
    EXPECT_EQ(list[0]->FINGERPRINT, QStringLiteral("INVALID"));

    instrument.DESCRIPTION = QStringLiteral("Zentrifuge 1");
    // With the description restored, the in-memory record and the row agree again, so the new
    // fingerprint matches.
    ASSERT_TRUE(handler.updateRecordFields(instrument, {"PROGRAM_UPDATE"}));
    list.clear();
    ASSERT_TRUE(handler.getActiveRecords(list));
    EXPECT_EQ(list[0]->FINGERPRINT, instrument.FINGERPRINT);

    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON INSTRUMENTS "
                          "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_FALSE(handler.updateRecordFields(instrument, {"PROGRAM_UPDATE"}));
    // The row-level update is refused by the trigger, and the field update reports 10816.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{10816});
}

TEST_F(RowVersioning, APlainTableTakesRowsWithoutVersions)
{
    TBagScheduleInformation entry;
    entry.BAG_BARCODE = QStringLiteral("B-\u00D61");
    entry.PRODUCT_BARCODE = QStringLiteral("P1");
    // The stored time is cut to six decimals: 45400.00000049 reads back as 45400.0.
    entry.TIME_INVALIDATED = 45400.00000049;
    ASSERT_TRUE(handler.addRecord(entry));
    TBagScheduleInformation second(entry);
    second.BAG_BARCODE = QStringLiteral("B2");
    // The form the run store uses inside its own transaction: no clearing, no table check.
    ProgramErrorHandler->clearErrors();
    ASSERT_TRUE(handler.insertRecord(second));
    // The next row takes the next ID, one above the first entry.
    EXPECT_EQ(second.ID, entry.ID + 1);

    TBagSchedulesDataArray list;
    ASSERT_TRUE(handler.queryRecords(QStringLiteral("SELECT * FROM BAG_SCHEDULES ORDER BY ID"), {}, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->BAG_BARCODE, entry.BAG_BARCODE);
    EXPECT_EQ(list[0]->TIME_INVALIDATED, 45400.0);
    EXPECT_EQ(list[0]->FINGERPRINT, entry.FINGERPRINT);
    EXPECT_EQ(list[1]->FINGERPRINT, second.FINGERPRINT);
}

TEST_F(RowVersioning, AFailedAddKeepsTheRecordsId)
{
    tamper(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUN_RESULTS "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TRunResultInformation code = runResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    // A negative ID shows that the failed add leaves the field as it was instead of setting it to
    // 0 or to a new value.
    code.ID = -4;
    EXPECT_FALSE(handler.addRecord(code, 0));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11514});
    EXPECT_EQ(code.ID, -4);
}

TEST_F(RowVersioning, TheTwinTablesReportWithTheirOwnNumbers)
{
    // Both twin tables are dropped, so each call fails at its table check and reports the code of
    // its own table.
    ASSERT_TRUE(handler.openDatabase(files.fromTemplate(
        {QStringLiteral("DROP TABLE RUN_RESULTS"), QStringLiteral("DROP TABLE BAG_RESULTS")},
        QStringLiteral("without.data"))));
    TRunResultInformation runCode;
    TBagResultInformation bagCode;
    TRunResultsDataArray runCodes;
    TBagResultsDataArray bagCodes;
    EXPECT_FALSE(handler.addRecord(runCode, 0));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11501});
    EXPECT_FALSE(handler.getActiveRecords(bagCodes));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11401});
    EXPECT_FALSE(handler.getRecordHistory(bagCode, bagCodes));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11401});
    // The same record is passed as old and new, since the test only needs the table check to fail.
    EXPECT_FALSE(handler.modifyRecord(runCode, runCode, 0));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11501});
}

TEST_F(RowVersioning, TheListReaderReportsEachKindOfFailure)
{
    storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    struct Case
    {
        const char* name;
        QString sql;
        int code;
    };
    const Case cases[] = {
        // The column is asked for by the record; the database has nothing to give.
        {"a column the record needs is not selected", QStringLiteral("SELECT ID, BARCODE FROM RUN_RESULTS"),
         11505},
        {"SQLite refuses the statement", QStringLiteral("SELECT * FROM RUN_RESULTS WHERE"), 11505},
        {"the statement yields no table", QStringLiteral("UPDATE RUN_RESULTS SET DESCRIPTION = 'x'"), 11504},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A leftover error code is added first, and each failure must leave only its own code, so
        // the read clears earlier errors.
        ProgramErrorHandler->addError(4711);
        TRunResultsDataArray list;
        EXPECT_FALSE(handler.queryRecords(c.sql, {}, list));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
        // A failed read leaves the list empty, not partly filled.
        EXPECT_TRUE(list.empty());
    }
    // The UPDATE passed as a query left no row changed.
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS WHERE DESCRIPTION = 'x'")), 0);

    TRunResultsDataArray list;
    // A query that matches nothing succeeds with an empty list.
    EXPECT_TRUE(handler.queryRecords(QStringLiteral("SELECT * FROM RUN_RESULTS WHERE ID < 0"), {}, list));
    EXPECT_TRUE(list.empty());
}

TEST_F(RowVersioning, AMissingRowIsReportedByGetAndHistory)
{
    TRunResultInformation first = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    TRunResultInformation second(first);
    second.DESCRIPTION = QStringLiteral("zwei");
    ASSERT_TRUE(handler.modifyRecord(first, second, 1));
    // Removing the older row breaks the chain behind second.
    tamper(QStringLiteral("DELETE FROM RUN_RESULTS WHERE ID = ?"), {first.ID});

    TRunResultsDataArray history;
    EXPECT_FALSE(handler.getRecordHistory(second, history));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11506});
    // The history keeps the version it read before the missing parent stopped it.
    EXPECT_EQ(idsOf(history), std::vector<qint64>{second.ID});

    TRunResultInformation missing = runResult(QStringLiteral("unchanged"), QString());
    missing.ID = first.ID;
    EXPECT_FALSE(handler.getRecord(missing));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11506});
    // A failed getRecord leaves the record's fields as they were.
    EXPECT_EQ(missing.BARCODE, QStringLiteral("unchanged"));
}

TEST_F(RowVersioning, AVersionChainThatLoopsEndsTheHistory)
{
    TRunResultInformation first = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    TRunResultInformation second(first);
    second.DESCRIPTION = QStringLiteral("zwei");
    ASSERT_TRUE(handler.modifyRecord(first, second, 1));

    // Each case rewrites one parent link to make a loop, and gives the versions the history reads
    // before it stops with 11502.
    struct Case
    {
        const char* name;
        qint64 row;
        qint64 parent;
        std::vector<qint64> read;
    };
    const Case cases[] = {
        {"a version that is its own parent", second.ID, second.ID, {second.ID}},
        {"two versions that are each other's parent", first.ID, second.ID, {second.ID, first.ID}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tamper(QStringLiteral("UPDATE RUN_RESULTS SET PARENT_DATASET = ? WHERE ID = ?"), {c.parent, c.row});
        TRunResultsDataArray history;
        EXPECT_FALSE(handler.getRecordHistory(second, history));
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11502});
        EXPECT_EQ(idsOf(history), c.read);
        // These two updates restore the chain of second to first, with first as the root, for the
        // next case.
        tamper(QStringLiteral("UPDATE RUN_RESULTS SET PARENT_DATASET = 0 WHERE ID = ?"), {first.ID});
        tamper(QStringLiteral("UPDATE RUN_RESULTS SET PARENT_DATASET = ? WHERE ID = ?"),
               {first.ID, second.ID});
    }
}

} // namespace
