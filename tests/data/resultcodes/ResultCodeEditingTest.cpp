// The editing phase over both catalogues: the working copies, the uniqueness checks and
// the commit with its device updates.
#include "tests/data/resultcodes/ResultCodeFixture.h"
#include "tests/support/HeldDatabaseLock.h"

namespace {

// Every test starts with the fixture's codes loaded and an editing phase open, so the manager's
// edit calls work on working copies that hold two bag codes and two run codes.
class ResultCodeEditing : public ResultCodeTest
{
protected:
    void SetUp() override
    {
        ResultCodeTest::SetUp();
        loadFourCodes();
        // The phase is opened after loading, so the working copies start from the loaded codes.
        manager.startEditing();
    }

    // A network and a fieldbus instrument, loaded by the instrument manager.
    void addInstruments()
    {
        // Instruments are stored through the handler and then loaded by the instrument manager;
        // the commit tests later read their update flags back.
        TInstrumentInformation network = networkInstrument("S1", "Netz", "10.0.0.5");
        ASSERT_TRUE(handler.addInstrument(network));
        TInstrumentInformation fieldbus = fieldbusInstrument("S2", "Bus", 1);
        ASSERT_TRUE(handler.addInstrument(fieldbus));
        ASSERT_TRUE(instruments.loadInstruments());
    }

    // (bag, run) result update flag of each stored instrument, by description.
    std::map<QString, std::pair<bool, bool>> updateFlags()
    {
        // Reads from the database handler rather than the managers, so the flags are the ones a
        // commit actually stored.
        TInstrumentsDataArray list;
        EXPECT_TRUE(handler.getActiveInstruments(list));
        std::map<QString, std::pair<bool, bool>> flags;
        // Keyed by DESCRIPTION, so instruments need distinct descriptions such as Netz and Bus.
        for (const auto& instrument : list)
            flags[instrument->DESCRIPTION] = {instrument->isBagResultUpdate(),
                                              instrument->isRunResultUpdate()};
        return flags;
    }

    QStringList bagLines()
    {
        QStringList lines;
        manager.getBagResultEditListLines(lines);
        return lines;
    }
    QStringList runLines()
    {
        QStringList lines;
        manager.getRunResultEditListLines(lines);
        return lines;
    }

    // Tests look IDs up by barcode each time because a committed change gives a code a new ID.
    qint64 bagId(const char* barcode)
    {
        return manager.getBagResultIdByBarcode(QString::fromLatin1(barcode));
    }
    qint64 runId(const char* barcode)
    {
        return manager.getRunResultIdByBarcode(QString::fromLatin1(barcode));
    }
};

TEST_F(ResultCodeEditing, EachCatalogueIsCheckedOnItsOwn)
{
    TBagResultInformation deleted;
    deleted.ID = bagId("BRC002");
    ASSERT_TRUE(manager.deleteEditBagResult(deleted));

    struct Case
    {
        const char* name;
        std::function<bool()> check;
        std::vector<int> codes;
    };
    // A bag barcode equal to a run barcode passes because each catalogue is checked on its own.
    // Letter case makes a barcode different, a deleted entry frees its barcode, and an entry
    // compared with itself by ID is no clash.
    const Case cases[] = {
        {"bag barcode in use", [&] { return manager.checkBagResultUnique(bagCode("BRC001")); }, {60003}},
        {"run barcode in use", [&] { return manager.checkRunResultUnique(runCode("RRC002")); }, {60004}},
        {"bag barcode that is a run code",
         [&] { return manager.checkBagResultUnique(bagCode("RRC001")); },
         {}},
        {"other letter case", [&] { return manager.checkBagResultUnique(bagCode("brc001")); }, {}},
        {"barcode of a deleted entry", [&] { return manager.checkBagResultUnique(bagCode("BRC002")); }, {}},
        {"an entry keeps its own barcode",
         [&] {
             TRunResultInformation own = runCode("RRC001", "neu");
             own.ID = runId("RRC001");
             return manager.checkRunResultUnique(own);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sentinel 99999 is raised before every check and no expected list contains it, so each
        // check must clear the collector before it reports.
        ProgramErrorHandler->addError(99999);
        // A check passes exactly when it reports no code; 60003 marks a bag clash and 60004 a run
        // clash.
        EXPECT_EQ(c.check(), c.codes.empty());
        EXPECT_EQ(codes(), c.codes);
        // The context is empty when no error stands, otherwise it names the manager.
        EXPECT_EQ(firstContext(), c.codes.empty() ? QString() : QStringLiteral("TResultCodeManager"));
    }

    // Two codes without a barcode could not be told apart at the scanner.
    TRunResultInformation blank = runCode(QString());
    // An empty barcode counts as a value: the second blank clashes with the first and gives the
    // same 60004 as any duplicate run barcode.
    ASSERT_TRUE(manager.addEditRunResult(blank));
    TRunResultInformation secondBlank = runCode(QString());
    EXPECT_FALSE(manager.addEditRunResult(secondBlank));
    EXPECT_EQ(codes(), std::vector<int>{60004});
}

TEST_F(ResultCodeEditing, AddedCodesTakeTemporaryIdsPerCatalogue)
{
    // Added entries get IDs one above the highest ID in their own catalogue, whatever ID the
    // caller set. For loaded bag IDs 7 and 9, the two added bags would get 10 and 11, and the
    // first run would get one above the higher run ID.
    const qint64 highestBag = std::max(bagId("BRC001"), bagId("BRC002"));
    const qint64 highestRun = std::max(runId("RRC001"), runId("RRC002"));
    TBagResultInformation bag = bagCode("BRC003", "Neu");
    bag.ID = 555;
    ASSERT_TRUE(manager.addEditBagResult(bag));
    EXPECT_EQ(bag.ID, highestBag + 1);
    // addEditBagResult writes the new ID and the active flag back into the caller's object.
    EXPECT_TRUE(bag.isActive());
    TBagResultInformation next = bagCode("BRC004");
    ASSERT_TRUE(manager.addEditBagResult(next));
    EXPECT_EQ(next.ID, highestBag + 2);
    TRunResultInformation run = runCode("RRC003");
    ASSERT_TRUE(manager.addEditRunResult(run));
    EXPECT_EQ(run.ID, highestRun + 1);

    TBagResultInformation refused = bagCode("BRC003");
    // The refused duplicate leaves four bag lines: the two loaded and the two added.
    EXPECT_FALSE(manager.addEditBagResult(refused));
    EXPECT_EQ(bagLines().size(), 4);

    TBagResultInformation read;
    read.ID = bag.ID;
    ASSERT_TRUE(manager.readEditBagResult(read));
    EXPECT_EQ(read.DESCRIPTION, QStringLiteral("Neu"));
    // The stored lists serve the rest of the program unchanged until the commit.
    EXPECT_FALSE(manager.bagResultBarcodeExists(QStringLiteral("BRC003")));
}

TEST_F(ResultCodeEditing, ListLinesShowActiveEntriesUnescaped)
{
    TBagResultInformation quoted = bagCode("BRC\"9", "Naht, \"offen\"");
    ASSERT_TRUE(manager.addEditBagResult(quoted));
    TBagResultInformation removed;
    removed.ID = bagId("BRC001");
    ASSERT_TRUE(manager.deleteEditBagResult(removed));
    // Lines read code, description, ID, with inner quotes left as they are. BRC001 is missing
    // because deleted entries do not show, and the added entry shows after BRC002.
    EXPECT_EQ(bagLines(), (QStringList{
                              QStringLiteral("\"BRC002\",\"Beutel undicht\",\"%1\"").arg(bagId("BRC002")),
                              QStringLiteral("\"BRC\"9\",\"Naht, \"offen\"\",\"%1\"").arg(quoted.ID),
                          }));
    EXPECT_EQ(runLines().size(), 2);
}

TEST_F(ResultCodeEditing, UnknownIdsChangeNothing)
{
    const QStringList before = runLines();
    TRunResultInformation unknown = runCode("RRC009");
    unknown.ID = 4711;
    // An unknown run ID gives 60404 and an unknown bag ID gives 60403. Delete and read each end
    // with that single code, so each clears the collector before it reports.
    EXPECT_FALSE(manager.updateEditRunResult(unknown));
    EXPECT_EQ(codes(), std::vector<int>{60404});
    EXPECT_FALSE(manager.deleteEditRunResult(unknown));
    EXPECT_EQ(codes(), std::vector<int>{60404});
    ProgramErrorHandler->clearErrors();
    EXPECT_FALSE(manager.readEditRunResult(unknown));
    EXPECT_EQ(codes(), std::vector<int>{60404});
    EXPECT_EQ(runLines(), before);

    TBagResultInformation unknownBag;
    unknownBag.ID = 4711;
    EXPECT_FALSE(manager.updateEditBagResult(unknownBag));
    EXPECT_EQ(codes(), std::vector<int>{60403});

    // A refused update leaves the entry as it was.
    TRunResultInformation clash = runCode("RRC002", "anders");
    // Giving RRC001 the barcode of RRC002 is refused, and both lines keep their old text.
    clash.ID = runId("RRC001");
    EXPECT_FALSE(manager.updateEditRunResult(clash));
    EXPECT_EQ(runLines(), before);

    manager.cancelEditing();
    ProgramErrorHandler->clearErrors();
    EXPECT_FALSE(manager.readEditBagResult(unknownBag));
    // With no phase open, a read fails with 60101 instead of an unknown-ID code.
    EXPECT_EQ(codes(), std::vector<int>{60101});
}

TEST_F(ResultCodeEditing, EditingNeedsEntriesInBothCatalogues)
{
    EXPECT_TRUE(manager.isEditing());
    // Deleted entries stay in the working copies.
    for (const char* barcode : {"BRC001", "BRC002"}) {
        TBagResultInformation code;
        code.ID = bagId(barcode);
        // Deleting every bag entry empties the visible lines, but the phase stays open because the
        // deleted entries are still held.
        ASSERT_TRUE(manager.deleteEditBagResult(code));
    }
    EXPECT_TRUE(bagLines().isEmpty());
    EXPECT_TRUE(manager.isEditing());
    manager.cancelEditing();
    EXPECT_FALSE(manager.isEditing());
}

TEST_F(ResultCodeEditing, ChangedRunDescriptionWritesOneVersionAndUpdatesRunCodesOnly)
{
    addInstruments();
    TRunResultInformation changed;
    changed.ID = runId("RRC002");
    ASSERT_TRUE(manager.readEditRunResult(changed));
    changed.DESCRIPTION = QStringLiteral("Unwucht w\u00E4hrend des Laufs");
    ASSERT_TRUE(manager.updateEditRunResult(changed));
    // Counted before the commit: the change adds a new row rather than altering the old one, and
    // the new row names the old ID as its PARENT_DATASET.
    const qint64 rowsBefore = countRows(QStringLiteral("RUN_RESULTS"));

    ASSERT_TRUE(manager.commitEditing());
    EXPECT_TRUE(codes().empty());
    EXPECT_FALSE(manager.isEditing());
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), rowsBefore + 1);
    EXPECT_EQ(countRows(QStringLiteral("BAG_RESULTS")), 2);
    const qint64 newId = runId("RRC002");
    EXPECT_NE(newId, changed.ID);
    TRunResultInformation stored;
    stored.ID = newId;
    ASSERT_TRUE(manager.getRunResult(stored));
    EXPECT_EQ(stored.DESCRIPTION, changed.DESCRIPTION);
    EXPECT_EQ(stored.PARENT_DATASET, changed.ID);
    EXPECT_EQ(stored.MODIFIED_BY, users.currentUser);

    // Only a run-results request with 0 is raised. Only the network instrument gets its run update
    // flag, and the fieldbus instrument keeps both flags false.
    EXPECT_EQ(requests.raised, (std::vector<TRecordingRequestTarget::TRaised>{{drbRunResults, 0}}));
    const std::map<QString, std::pair<bool, bool>> expected{{"Netz", {false, true}}, {"Bus", {false, false}}};
    EXPECT_EQ(updateFlags(), expected);
}

TEST_F(ResultCodeEditing, UnchangedOrAddedAndDeletedAgainWritesNothing)
{
    addInstruments();
    TRunResultInformation same;
    same.ID = runId("RRC001");
    ASSERT_TRUE(manager.readEditRunResult(same));
    // Updating with unchanged fields, and adding then deleting the same temporary entry, must both
    // leave no row and raise no request.
    ASSERT_TRUE(manager.updateEditRunResult(same));
    TBagResultInformation added = bagCode("BRC003");
    ASSERT_TRUE(manager.addEditBagResult(added));
    ASSERT_TRUE(manager.deleteEditBagResult(added));

    ASSERT_TRUE(manager.commitEditing());
    EXPECT_EQ(countRows(QStringLiteral("BAG_RESULTS")), 2);
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 2);
    EXPECT_TRUE(requests.raised.empty());
    const std::map<QString, std::pair<bool, bool>> expected{{"Netz", {false, false}},
                                                            {"Bus", {false, false}}};
    EXPECT_EQ(updateFlags(), expected);
}

TEST_F(ResultCodeEditing, CommitInsertsDeletesAndReloadsBothCatalogues)
{
    TBagResultInformation added = bagCode("BRC003", "Hämolyse");
    ASSERT_TRUE(manager.addEditBagResult(added));
    TRunResultInformation removed;
    removed.ID = runId("RRC001");
    ASSERT_TRUE(manager.deleteEditRunResult(removed));
    TRunResultInformation renamed;
    renamed.ID = runId("RRC002");
    ASSERT_TRUE(manager.readEditRunResult(renamed));
    // The barcode of a code deleted in the same phase is free again.
    renamed.BARCODE = QStringLiteral("RRC001");
    ASSERT_TRUE(manager.updateEditRunResult(renamed));

    ASSERT_TRUE(manager.commitEditing());
    QStringList list;
    manager.getBagResultBarcodes(list);
    // The deleted RRC001 is gone and the renamed RRC002 now carries its barcode. In the database
    // the deleted row and the old RRC002 version both become inactive, giving the count of 2.
    EXPECT_EQ(list, (QStringList{"BRC001", "BRC002", "BRC003"}));
    manager.getRunResultBarcodes(list);
    EXPECT_EQ(list, QStringList{"RRC001"});
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS WHERE DATASET_ACTIVE = 0")), 2);
    // With no instrument stored the bits still go to the road.
    EXPECT_EQ(requests.raised,
              (std::vector<TRecordingRequestTarget::TRaised>{{drbBagResults, 0}, {drbRunResults, 0}}));
}

// A refused write takes the whole commit back: nothing of either catalogue is written or
// announced, and both phases stay open with their entries.
TEST_F(ResultCodeEditing, AFailedWriteTakesBackBothCatalogues)
{
    addInstruments();
    // The trigger aborts every insert into BAG_RESULTS, so the bag part of the commit fails while
    // the run part has changes of its own.
    tamper(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON BAG_RESULTS BEGIN SELECT RAISE(ABORT, 'x'); END"));
    TBagResultInformation refused = bagCode("BRC003");
    ASSERT_TRUE(manager.addEditBagResult(refused));
    TBagResultInformation removed;
    removed.ID = bagId("BRC001");
    ASSERT_TRUE(manager.deleteEditBagResult(removed));
    TRunResultInformation added = runCode("RRC003");
    ASSERT_TRUE(manager.addEditRunResult(added));

    EXPECT_FALSE(manager.commitEditing());
    EXPECT_EQ(codes(), std::vector<int>{11414});
    EXPECT_TRUE(manager.isEditing());
    QStringList list;
    manager.getBagResultBarcodes(list);
    EXPECT_EQ(list, (QStringList{"BRC001", "BRC002"}));
    manager.getRunResultBarcodes(list);
    EXPECT_EQ(list, (QStringList{"RRC001", "RRC002"}));
    // BRC001 is still active in the database although its deletion was part of the failed commit.
    EXPECT_EQ(countRows(QStringLiteral("BAG_RESULTS WHERE DATASET_ACTIVE <> 0")), 2);
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 2);
    // The working copy keeps BRC002 and the added BRC003, with BRC001 hidden as deleted; the run
    // copy keeps two loaded codes and the added one.
    EXPECT_EQ(bagLines().size(), 2) << "the working copy keeps the person's entries";
    EXPECT_EQ(runLines().size(), 3);
    EXPECT_TRUE(requests.raised.empty());
    const std::map<QString, std::pair<bool, bool>> expected{{"Netz", {false, false}},
                                                            {"Bus", {false, false}}};
    EXPECT_EQ(updateFlags(), expected);
}

// A commit that another program's lock refuses names the table of the catalogue it writes.
TEST_F(ResultCodeEditing, ARefusedCommitNamesTheTableOfTheChangedCatalogue)
{
    const struct
    {
        const char* name;
        bool bagChanged;
        DatabaseTable table;
    } cases[] = {
        {"bag codes changed", true, DatabaseTable::BagResults},
        {"run codes changed", false, DatabaseTable::RunResults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelling and restarting gives each case a fresh phase in which only one catalogue has
        // changed.
        manager.cancelEditing();
        manager.startEditing();
        if (c.bagChanged) {
            TBagResultInformation added = bagCode("BRC003");
            ASSERT_TRUE(manager.addEditBagResult(added));
        } else {
            TRunResultInformation added = runCode("RRC003");
            ASSERT_TRUE(manager.addEditRunResult(added));
        }
        const THeldDatabaseLock lock(database);
        ASSERT_TRUE(lock.isHeld());
        // The lock is held by another connection, and a wait of 0 makes the commit fail at once
        // instead of waiting for it.
        const TLockWaitScope noWait(handler, 0);
        EXPECT_FALSE(manager.commitEditing());
        // The expected code comes from the changed catalogue's table together with the insert
        // failure.
        EXPECT_EQ(codes(), std::vector<int>{tableErrorCode(c.table, TableFailure::InsertFailed)});
        EXPECT_TRUE(manager.isEditing());
    }
}

} // namespace
