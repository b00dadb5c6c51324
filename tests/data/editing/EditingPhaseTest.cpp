// The editing phase the master-data managers share, over a record with a barcode and a
// description and a scripted database, so that failures can be placed at will.
#include "data/EditingPhaseClass.h"
#include "data/RunResultInformationClass.h"
#include "tests/support/CollectedErrors.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

using TCode = TRunResultInformation;

constexpr int emptyListCode = 901;
constexpr int notFoundCode = 902;
constexpr int barcodeUsedCode = 903;
constexpr int descriptionUsedCode = 904;

int findIndexById(const TOwnedRecords<TCode>& list, qint64 id)
{
    return findRecordIndex(list, &TCode::ID, id, emptyListCode, notFoundCode);
}

TCode code(qint64 id, const QString& barcode, const QString& description = QString())
{
    TCode record;
    record.ID = id;
    record.BARCODE = barcode;
    record.DESCRIPTION = description;
    record.setActive(true);
    return record;
}

// Rows as a database would hold them, and a log of every write asked for.  A transaction
// takes back the rows written in it unless its steps succeed and it commits.
class ScriptedTable
{
public:
    TEditingWriters<TCode> writers()
    {
        TEditingWriters<TCode> w;
        w.writeTogether = [this](const std::function<bool()>& steps) {
            ProgramErrorHandler->clearErrors();
            ++transactions;
            if (lockHeld) {
                refuseForLock();
                return false;
            }
            TOwnedRecords<TCode> before;
            assignClones(before, rows);
            const qint64 lastIdBefore = lastId;
            if (steps() && !refuseCommit)
                return true;
            if (refuseCommit)
                ProgramErrorHandler->addError(QStringLiteral("TDatabaseHandler"), 11014,
                                              QStringLiteral("disk I/O error"));
            rows = std::move(before);
            lastId = lastIdBefore;
            return false;
        };
        w.add = [this](TCode& added) { return write("add " + added.BARCODE, [&] { insert(added); }); };
        w.modify = [this](TCode& stored, TCode& edited) {
            return write("modify " + stored.BARCODE + " -> " + edited.BARCODE, [&] {
                rowWith(stored.ID).setActive(false);
                edited.PARENT_DATASET = stored.ID;
                insert(edited);
            });
        };
        w.remove = [this](TCode& stored) {
            return write("remove " + stored.BARCODE, [&] { rowWith(stored.ID).setActive(false); });
        };
        w.readActive = [this](TOwnedRecords<TCode>& list) {
            ProgramErrorHandler->clearErrors();
            ++reads;
            if (failRead) {
                ProgramErrorHandler->addError(1105);
                return false;
            }
            for (const auto& row : rows) {
                if (row->isActive())
                    appendClone(list, *row);
            }
            return true;
        };
        return w;
    }

    void insert(const TCode& record)
    {
        auto row = record.clone();
        row->ID = ++lastId;
        row->setActive(true);
        rows.push_back(std::move(row));
    }

    QStringList log;
    // The barcodes whose write fails, with the code it collects.
    std::map<QString, int> failing;
    // The barcodes whose write another connection's lock refuses.
    std::set<QString> locked;
    // Another connection holds the lock from the transaction's begin on.
    bool lockHeld = false;
    bool refuseCommit = false;
    bool failRead = false;
    qint64 lockRefusals = 0;
    int transactions = 0;
    int reads = 0;
    TOwnedRecords<TCode> rows;
    qint64 lastId = 0;

private:
    TCode& rowWith(qint64 id)
    {
        for (const auto& row : rows) {
            if (row->ID == id)
                return *row;
        }
        ADD_FAILURE() << "no row " << id;
        return *rows.front();
    }

    void refuseForLock()
    {
        ++lockRefusals;
        ProgramErrorHandler->addError(QStringLiteral("TDatabaseHandler"), 11014,
                                      QStringLiteral("database is locked"));
    }

    template <class TChange>
    bool write(const QString& entry, TChange&& change)
    {
        ProgramErrorHandler->clearErrors();
        log << entry;
        for (const QString& barcode : locked) {
            if (entry.endsWith(u' ' + barcode)) {
                refuseForLock();
                return false;
            }
        }
        for (const auto& [barcode, failure] : failing) {
            if (entry.endsWith(u' ' + barcode)) {
                ProgramErrorHandler->addError(QStringLiteral("TDatabaseHandler"), failure,
                                              QStringLiteral("disk I/O error"));
                return false;
            }
        }
        change();
        return true;
    }
};

class EditingPhase : public ::testing::Test
{
protected:
    void SetUp() override { startOnFreshTable(); }

    // Codes A, B and C stored, the phase begun.
    void startOnFreshTable()
    {
        table = ScriptedTable();
        for (const char* barcode : {"A", "B", "C"})
            table.insert(code(0, QString::fromLatin1(barcode), QStringLiteral("Code %1").arg(barcode)));
        ASSERT_TRUE(phase.load(table.writers()));
        phase.start();
        deviceUpdates = 0;
    }
    void TearDown() override { ProgramErrorHandler->clearErrors(); }

    static TEditingRules<TCode> rules()
    {
        TEditingRules<TCode> r;
        r.findIndexById = &findIndexById;
        r.collectClashes = [](const TCode& candidate, const TCode& entry) {
            if (candidate.BARCODE == entry.BARCODE)
                ProgramErrorHandler->addError(QStringLiteral("TTest"), barcodeUsedCode);
            if (!candidate.DESCRIPTION.isEmpty() && candidate.DESCRIPTION == entry.DESCRIPTION)
                ProgramErrorHandler->addError(QStringLiteral("TTest"), descriptionUsedCode);
        };
        r.isUnchanged = [](TCode& edited, const TCode& stored) { return edited.isEqual(stored); };
        return r;
    }

    TCode working(qint64 id) const
    {
        TCode record;
        record.ID = id;
        EXPECT_TRUE(phase.readEntry(record));
        return record;
    }

    QStringList storedBarcodes() const
    {
        QStringList barcodes;
        for (const auto& record : phase.getStored())
            barcodes << record->BARCODE;
        return barcodes;
    }

    // A changes its description, B is deleted, D added.
    void changeAddAndRemove()
    {
        TCode changed = working(1);
        changed.DESCRIPTION = QStringLiteral("x");
        ASSERT_TRUE(phase.update(changed));
        ASSERT_TRUE(phase.remove(working(2)));
        TCode added = code(0, QStringLiteral("D"));
        ASSERT_TRUE(phase.add(added));
    }

    TEditingPhase<TCode>::TCommitResult commit()
    {
        ProgramErrorHandler->clearErrors();
        return phase.commit(table.writers(), [this] { ++deviceUpdates; });
    }

    ScriptedTable table;
    TEditingPhase<TCode> phase{rules()};
    int deviceUpdates = 0;
};

TEST_F(EditingPhase, StartsWithClonesInStoredOrderAndCountsOnFromTheHighestId)
{
    ASSERT_EQ(phase.getWorking().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(phase.getWorking()[i].get(), phase.getStored()[i].get());
        EXPECT_EQ(phase.getWorking()[i]->BARCODE, phase.getStored()[i]->BARCODE);
    }
    EXPECT_TRUE(phase.isEditing());

    TCode first = code(0, QStringLiteral("D"));
    TCode second = code(0, QStringLiteral("E"));
    second.setActive(false);
    ASSERT_TRUE(phase.add(first));
    ASSERT_TRUE(phase.add(second));
    EXPECT_EQ(first.ID, 4) << "the temporary id goes back to the caller";
    EXPECT_EQ(second.ID, 5);
    EXPECT_TRUE(second.isActive());
    EXPECT_EQ(working(5).BARCODE, QStringLiteral("E"));
    EXPECT_TRUE(working(5).isActive());

    // A second start discards what the first one added and counts from the stored list again.
    phase.start();
    EXPECT_EQ(phase.getWorking().size(), 3u);
    TCode again = code(0, QStringLiteral("D"));
    ASSERT_TRUE(phase.add(again));
    EXPECT_EQ(again.ID, 4);
}

TEST_F(EditingPhase, UniquenessSkipsTheCandidatesOwnEntryAndInactiveEntries)
{
    struct Case
    {
        const char* name;
        TCode candidate;
        std::vector<int> codes;
    };
    ASSERT_TRUE(phase.remove(code(3, QString())));
    const Case cases[] = {
        {"unchanged entry against itself", code(1, QStringLiteral("A"), QStringLiteral("Code A")), {}},
        {"new entry with a used barcode", code(0, QStringLiteral("A")), {barcodeUsedCode}},
        {"new entry with a deleted entry's barcode", code(0, QStringLiteral("C")), {}},
        {"barcode of one entry, description of another",
         code(0, QStringLiteral("A"), QStringLiteral("Code B")),
         {barcodeUsedCode, descriptionUsedCode}},
        {"changed entry taking another's barcode", code(2, QStringLiteral("A")), {barcodeUsedCode}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramErrorHandler->addError(99999);
        EXPECT_EQ(phase.checkUnique(c.candidate), c.codes.empty());
        EXPECT_EQ(collectedErrorCodes(), c.codes);
    }
}

TEST_F(EditingPhase, RefusedChangesLeaveTheWorkingCopyAsItWas)
{
    TCode changed = working(2);
    changed.BARCODE = QStringLiteral("A");
    EXPECT_FALSE(phase.update(changed));
    TCode duplicate = code(0, QStringLiteral("C"));
    EXPECT_FALSE(phase.add(duplicate));
    EXPECT_EQ(duplicate.ID, 0);
    EXPECT_EQ(phase.getWorking().size(), 3u);
    EXPECT_EQ(working(2).BARCODE, QStringLiteral("B"));

    // An id the working copy does not hold collects the manager's code and changes nothing.
    EXPECT_FALSE(phase.update(code(77, QStringLiteral("X"))));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{notFoundCode});
    EXPECT_FALSE(phase.remove(code(77, QString())));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{notFoundCode});
    TCode unknown;
    unknown.ID = 77;
    EXPECT_FALSE(phase.readEntry(unknown));

    changed.BARCODE = QStringLiteral("B2");
    EXPECT_TRUE(phase.update(changed));
    EXPECT_EQ(working(2).BARCODE, QStringLiteral("B2"));
}

TEST_F(EditingPhase, AskingWhetherAnEntryChangedDoesNotTouchIt)
{
    // An equality test that marks the edited record, as a product's marks its parts.
    TEditingRules<TCode> marking = rules();
    marking.isUnchanged = [](TCode& edited, const TCode& stored) {
        edited.PARENT_DATASET = -1;
        return edited.isEqual(stored);
    };
    TEditingPhase<TCode> marked(marking);
    marked.load(table.writers());
    marked.start();
    TCode changed;
    changed.ID = 1;
    ASSERT_TRUE(marked.readEntry(changed));
    changed.DESCRIPTION = QStringLiteral("anders");
    ASSERT_TRUE(marked.update(changed));
    TCode added = code(0, QStringLiteral("Z"));
    ASSERT_TRUE(marked.add(added));

    EXPECT_TRUE(marked.isEntryChanged(0));
    EXPECT_FALSE(marked.isEntryChanged(1));
    EXPECT_TRUE(marked.isEntryChanged(3)) << "an added entry has no stored version";
    EXPECT_FALSE(marked.isEntryChanged(4));
    EXPECT_FALSE(marked.isEntryChanged(-1));
    for (const auto& entry : marked.getWorking())
        EXPECT_EQ(entry->PARENT_DATASET, 0);
}

TEST_F(EditingPhase, CommitWritesEachKindOfChangeOnceAndReloads)
{
    ASSERT_NO_FATAL_FAILURE(changeAddAndRemove());
    TCode addedThenDeleted = code(0, QStringLiteral("E"));
    ASSERT_TRUE(phase.add(addedThenDeleted));
    ASSERT_TRUE(phase.remove(addedThenDeleted));

    const auto result = commit();
    EXPECT_TRUE(result.anyWritten);
    EXPECT_TRUE(result.committed);
    EXPECT_EQ(table.log, (QStringList{"modify A -> A", "remove B", "add D"}));
    EXPECT_EQ(deviceUpdates, 1);
    EXPECT_FALSE(phase.isEditing());
    EXPECT_EQ(storedBarcodes(), (QStringList{"C", "A", "D"})) << "read again in the database's order";
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
}

// With nothing to write a commit takes no write lock, which another program may hold: it
// succeeds at once, and the phase ends on the list it had.
TEST_F(EditingPhase, CommitWithoutChangesAsksNothingOfTheDatabase)
{
    TCode same = working(2);
    ASSERT_TRUE(phase.update(same));
    TCode added = code(0, QStringLiteral("D"));
    ASSERT_TRUE(phase.add(added));
    ASSERT_TRUE(phase.remove(added));
    table.lockHeld = true;

    const auto result = commit();
    EXPECT_TRUE(result.committed);
    EXPECT_FALSE(result.anyWritten);
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_EQ(table.transactions, 0);
    EXPECT_EQ(table.lockRefusals, 0);
    EXPECT_TRUE(table.log.isEmpty());
    EXPECT_EQ(deviceUpdates, 0);
    EXPECT_FALSE(phase.isEditing());
    EXPECT_EQ(storedBarcodes(), (QStringList{"A", "B", "C"}));
}

// A commit taken back keeps nothing of its writes, whatever took it back: a write refused for
// another cause than a lock (a row changed outside the program, a full disk), a stored list
// that cannot be read again, a transaction that cannot be committed, or another
// connection's lock on the transaction or on a write in it.  No later write is tried (under
// a lock each would wait again), its code follows what the collector held, the program goes
// on with the lists it had and the phase with the person's entries, and a later commit
// writes every change once.
TEST_F(EditingPhase, ACommitTakenBackKeepsThePhaseForAnotherTry)
{
    const QStringList allWrites{"modify A -> A", "remove B", "add D"};
    const QStringList upToTheSecond{"modify A -> A", "remove B"};
    const struct
    {
        const char* name;
        std::function<void(ScriptedTable&)> fault;
        QStringList tried;
        int code;
        QString detail;
        qint64 lockRefusals;
    } cases[] = {
        {
            "a failed write",
            [](ScriptedTable& t) { t.failing[QStringLiteral("B")] = 11008; },
            upToTheSecond,
            11008,
            QStringLiteral("disk I/O error"),
            0,
        },
        {
            "the list cannot be read again",
            [](ScriptedTable& t) { t.failRead = true; },
            allWrites,
            1105,
            QString(),
            0,
        },
        {
            "the transaction cannot be committed",
            [](ScriptedTable& t) { t.refuseCommit = true; },
            allWrites,
            11014,
            QStringLiteral("disk I/O error"),
            0,
        },
        {
            "a lock at the begin",
            [](ScriptedTable& t) { t.lockHeld = true; },
            {},
            11014,
            QStringLiteral("database is locked"),
            1,
        },
        {
            "a lock at the second write",
            [](ScriptedTable& t) { t.locked = {QStringLiteral("B")}; },
            upToTheSecond,
            11014,
            QStringLiteral("database is locked"),
            1,
        },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOnFreshTable();
        ASSERT_NO_FATAL_FAILURE(changeAddAndRemove());
        ProgramErrorHandler->clearErrors();
        ProgramErrorHandler->addError(42);
        c.fault(table);
        const auto result = phase.commit(table.writers(), [this] { ++deviceUpdates; });
        EXPECT_FALSE(result.committed);
        EXPECT_FALSE(result.anyWritten) << "nothing of it stays";
        EXPECT_EQ(table.log, c.tried);
        EXPECT_EQ(table.lockRefusals, c.lockRefusals);
        EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{42, c.code}));
        TProgramErrorObject failure;
        ASSERT_TRUE(ProgramErrorHandler->getError(1, failure));
        EXPECT_EQ(failure.detail, c.detail);
        EXPECT_EQ(deviceUpdates, 0);
        EXPECT_EQ(table.rows.size(), 3u);
        for (const auto& row : table.rows)
            EXPECT_TRUE(row->isActive());
        EXPECT_TRUE(phase.isEditing());
        EXPECT_EQ(storedBarcodes(), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(working(1).DESCRIPTION, QStringLiteral("x"));
        EXPECT_FALSE(working(2).isActive());
        EXPECT_EQ(working(4).BARCODE, QStringLiteral("D"));

        table.failing.clear();
        table.failRead = table.refuseCommit = table.lockHeld = false;
        table.locked.clear();
        table.log.clear();
        EXPECT_TRUE(commit().committed);
        EXPECT_EQ(table.log, allWrites);
        EXPECT_EQ(storedBarcodes(), (QStringList{"C", "A", "D"}));
        EXPECT_EQ(deviceUpdates, 1);
    }
}

TEST_F(EditingPhase, LoadingOrCancellingEndsThePhase)
{
    TCode added = code(0, QStringLiteral("D"));
    ASSERT_TRUE(phase.add(added));
    phase.cancel();
    EXPECT_FALSE(phase.isEditing());

    phase.start();
    ASSERT_TRUE(phase.remove(working(1)));
    // A load the database refuses changes nothing: no list the file does not hold.
    table.failRead = true;
    EXPECT_FALSE(phase.load(table.writers()));
    EXPECT_TRUE(phase.isEditing());
    EXPECT_EQ(storedBarcodes(), (QStringList{"A", "B", "C"}));
    table.failRead = false;
    ASSERT_TRUE(phase.load(table.writers()));
    EXPECT_FALSE(phase.isEditing()) << "a reload would break the pairing of working and stored entries";
    EXPECT_EQ(storedBarcodes(), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(table.log.isEmpty());
}

// A new installation starts with empty lists: its phase is open all the same, for the
// entries of an import.  A change of many entries can go back to where it began.
TEST_F(EditingPhase, AnEmptyStoredListIsEditingOnceStartedAndAddsFromOne)
{
    ScriptedTable empty;
    TEditingPhase<TCode> fresh(rules());
    ASSERT_TRUE(fresh.load(empty.writers()));
    EXPECT_FALSE(fresh.isEditing());
    fresh.start();
    EXPECT_TRUE(fresh.isEditing());
    const auto before = fresh.saveWorking();
    TCode first = code(0, QStringLiteral("A"));
    ASSERT_TRUE(fresh.add(first));
    EXPECT_EQ(first.ID, 1);
    fresh.restoreWorking(before);
    EXPECT_TRUE(fresh.getWorking().empty());
    TCode again = code(0, QStringLiteral("B"));
    ASSERT_TRUE(fresh.add(again));
    EXPECT_EQ(again.ID, 1);
    TCode unknown;
    unknown.ID = 9;
    EXPECT_FALSE(fresh.readEntry(unknown));
}

} // namespace

namespace {

TEST(FindRecordIndex, FindsTheFirstMatchOrCollectsTheCodeOfTheMiss)
{
    ProgramErrorHandler->clearErrors();
    TOwnedRecords<TCode> list;
    // BARCODE is a member of the result codes' common base.
    EXPECT_EQ(findRecordIndex(list, &TCode::BARCODE, QStringLiteral("A"), 1, 2, QStringLiteral("TX")), -1);
    appendClone(list, code(7, QStringLiteral("A")));
    appendClone(list, code(8, QStringLiteral("B")));
    appendClone(list, code(9, QStringLiteral("B")));
    EXPECT_EQ(findRecordIndex(list, &TCode::BARCODE, QStringLiteral("B"), 1, 2), 1);
    EXPECT_EQ(findRecordIndex(list, &TCode::BARCODE, QStringLiteral("a"), 1, 2, QStringLiteral("TX")), -1);
    EXPECT_EQ(collectedErrorCodes(), (std::vector<int>{1, 2}));
    TProgramErrorObject error;
    ASSERT_TRUE(ProgramErrorHandler->getError(1, error));
    EXPECT_EQ(error.context, QStringLiteral("TX"));
    ProgramErrorHandler->clearErrors();
}

} // namespace
