#pragma once

// Ready to use: the editing phase that the product, instrument, result-code and user
// managers share.  A manager keeps one TEditingPhase per record list, gives it its own
// lookup, uniqueness rule and equality test (TEditingRules) and its database operations
// (TEditingWriters), and names its public operations after itself (startEditing(),
// addEditProduct(), commitEditing() ...).
//
// The stored list holds the active rows as the database returned them; the working copy
// starts as clones of it in the same order, and entries are only ever appended or marked
// inactive, never removed or reordered, so that working entry i still belongs to stored
// entry i when the phase is committed.

#include "data/CollectedErrorsClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RecordArrays.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The index of the first record whose field holds the key (texts compared exactly); -1
// with emptyCode for an empty list, else with missingCode.  The managers' searches are
// made of it.
template <class TRecord, class TOwner, class TKey>
int findRecordIndex(const TOwnedRecords<TRecord>& list, TKey TOwner::*field, const TKey& key, int emptyCode,
                    int missingCode, const QString& context = QString())
{
    const int code = list.empty() ? emptyCode : missingCode;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if ((*list[i]).*field == key)
            return int(i);
    }
    ProgramErrorHandler->addError(context, code);
    return -1;
}

// What a manager decides for its own records.
template <class TRecord>
struct TEditingRules
{
    // The manager's search by ID over a list, which collects its codes when the list is
    // empty or holds no such entry.
    std::function<int(const TOwnedRecords<TRecord>& list, qint64 id)> findIndexById;
    // Collects the manager's code for every way in which the candidate clashes with an
    // active entry (a barcode or name already in use).
    std::function<void(const TRecord& candidate, const TRecord& entry)> collectClashes;
    // Whether the edited entry still equals its stored version.  It may mark in the edited
    // entry what must be written anew (a product's changed parts).
    std::function<bool(TRecord& edited, const TRecord& stored)> isUnchanged;
};

// The database operations a commit is made of; each clears the collector first and leaves
// its codes there when it fails.
template <class TRecord>
struct TEditingWriters
{
    std::function<bool(TRecord& added)> add;
    // Writes the edited entry as the next version of the stored one.
    std::function<bool(TRecord& stored, TRecord& edited)> modify;
    // Marks the stored row deleted; the row stays.
    std::function<bool(TRecord& stored)> remove;
    // Reads the active rows into the list.
    std::function<bool(TOwnedRecords<TRecord>& list)> readActive;
    // Runs the steps in one write transaction (TDatabaseHandler::writeTogether).
    std::function<bool(const std::function<bool()>& steps)> writeTogether;
};

// The handler's write transaction, whose failures to begin or commit carry the table's code.
inline std::function<bool(const std::function<bool()>& steps)> transactionOf(TDatabaseHandler& handler,
                                                                             DatabaseTable table)
{
    return
        [&handler, table](const std::function<bool()>& steps) { return handler.writeTogether(table, steps); };
}

// Another phase's share of a commit, written in the same transaction after the phase's own
// writes (TEditingPhase::joinedCommit()).
struct TJoinedCommit
{
    // Writes that phase and reads its list again; false takes the whole transaction back.
    // Codes of failures go to `errors`.
    std::function<bool(TCollectedErrors& errors)> write;
    // Once the transaction has ended, committed or taken back.
    std::function<void(bool committed, TCollectedErrors& errors)> end;
};

// The writers of one record table of the database handler, named by its operations
// (&TDatabaseHandler::addProduct, ...).
template <class TRecord>
TEditingWriters<TRecord> databaseWriters(TDatabaseHandler& handler, DatabaseTable table,
                                         bool (TDatabaseHandler::*add)(TRecord&),
                                         bool (TDatabaseHandler::*modify)(TRecord&, TRecord&),
                                         bool (TDatabaseHandler::*remove)(TRecord&),
                                         bool (TDatabaseHandler::*readActive)(TOwnedRecords<TRecord>&))
{
    TEditingWriters<TRecord> writers;
    writers.add = std::bind_front(add, std::ref(handler));
    writers.modify = std::bind_front(modify, std::ref(handler));
    writers.remove = std::bind_front(remove, std::ref(handler));
    writers.readActive = std::bind_front(readActive, std::ref(handler));
    writers.writeTogether = transactionOf(handler, table);
    return writers;
}

template <class TRecord>
class TEditingPhase
{
public:
    using TRecords = TOwnedRecords<TRecord>;

    // What a commit did: the caller asks for device updates only when something was written.
    // A commit that was not committed wrote nothing and left the phase open as it was.
    struct TCommitResult
    {
        bool anyWritten = false;
        bool committed = false;
    };

    explicit TEditingPhase(TEditingRules<TRecord> rules) : rules(std::move(rules)) {}

    const TRecords& getStored() const { return stored; }
    const TRecords& getWorking() const { return working; }

    // Replaces the stored list by the active rows; an open editing phase ends with it,
    // since its entries could no longer be paired with the stored ones.  A read that fails
    // changes nothing: the program goes on with the list the database gave before.
    bool load(const TEditingWriters<TRecord>& writers);

    // A second start discards the working copy of the first.
    void start();
    void cancel()
    {
        working.clear();
        open = false;
    }
    // From the start to the commit or cancel, also while the working copy is empty: a new
    // installation, whose lists are empty, is filled by the imports of a phase.
    bool isEditing() const { return open; }

    // The working copy as it is now, for a change of many entries to go back to when one
    // of them is refused.
    struct TSavedWorking
    {
        TRecords working;
        qint64 highestId = 0;
    };
    TSavedWorking saveWorking() const;
    void restoreWorking(const TSavedWorking& saved);

    // Copies the working entry with the record's ID into the record.
    bool readEntry(TRecord& record) const;
    // Working entry i differs from stored entry i; an entry added in this phase always
    // differs.  The working copy is not touched.
    bool isEntryChanged(int index) const;

    // Each of these clears the collector first and returns whether it stayed empty.
    bool checkUnique(const TRecord& candidate) const;
    // Overwrites the working entry with the candidate's ID.
    bool update(const TRecord& candidate);
    // The candidate takes the next temporary ID and is active; a clone of it is appended.
    bool add(TRecord& candidate);
    // add() without the uniqueness check, for imports whose files may repeat an entry.
    void append(TRecord& candidate);
    // The entry stays in the working copy, inactive.
    bool remove(const TRecord& record);

    // Writes the phase in one write transaction: added active entries are inserted, inactive
    // ones deleted, changed ones written as new versions, and the stored list is read again
    // inside it; then the phase ends with the list as read again.  The first write that fails
    // (another connection's lock, a row changed outside the program, a full disk) ends the
    // writes and takes the whole back, as a transaction that cannot begin or commit and a
    // list that cannot be read again do: nothing is written, and the stored list and the
    // working copy stay for another try.  With nothing to write the phase ends without the
    // database.  The joined phase's share is written in the same transaction, after this
    // phase's.  afterWrites runs when something was written.  The collector ends up with what
    // it held before, the codes of the failed write, the reread or the transaction, and of
    // afterWrites, in that order.
    [[nodiscard]] TCommitResult commit(const TEditingWriters<TRecord>& writers,
                                       const std::function<void()>& afterWrites, const TJoinedCommit& joined = {});
    // This phase as the share that another phase's commit() writes with its own; `result`
    // must outlive that commit.
    TJoinedCommit joinedCommit(const TEditingWriters<TRecord>& writers,
                               const std::function<void()>& afterWrites, TCommitResult& result);

private:
    // Whether a commit would write anything.
    bool hasPendingWrites() const;
    // This phase's writes and reread in its transaction, then `alsoInside` in the same one;
    // `alsoInside` alone when this phase has nothing to write.
    bool writeWith(const TEditingWriters<TRecord>& writers, TCollectedErrors& errors, TCommitResult& result,
                   TRecords& reread, const std::function<bool()>& alsoInside);
    // Inside the transaction: false at the first write that fails, or when the list cannot
    // be read again into `reread`.
    [[nodiscard]] bool writeChanges(const TEditingWriters<TRecord>& writers, TCollectedErrors& errors,
                                    TCommitResult& result, TRecords& reread);
    // Once the transaction has ended: a committed one ends the phase with the list read again.
    void endCommit(bool committed, TCommitResult& result, TRecords&& reread,
                   const std::function<void()>& afterWrites, TCollectedErrors& errors);
    // Which write the edited entry needs, none when it is unchanged; the equality test may
    // mark the edited entry.
    enum class TPendingWrite
    {
        None,
        Add,
        Remove,
        Modify
    };
    TPendingWrite pendingWrite(const TRecord* original, TRecord& edited) const;
    [[nodiscard]] bool writeEntry(TRecords& storedCopy, TRecord& edited, int index,
                                  const TEditingWriters<TRecord>& writers, bool& written);

    TEditingRules<TRecord> rules;
    TRecords stored;
    TRecords working;
    // The highest ID of the stored list when the phase began, advanced for each added
    // entry: the database gives the row its real ID on insert.
    qint64 highestId = 0;
    bool open = false;
};

template <class TRecord>
bool TEditingPhase<TRecord>::load(const TEditingWriters<TRecord>& writers)
{
    TRecords read;
    if (!writers.readActive(read))
        return false;
    cancel();
    stored = std::move(read);
    return true;
}

template <class TRecord>
void TEditingPhase<TRecord>::start()
{
    assignClones(working, stored);
    highestId = 0;
    for (const auto& record : stored)
        highestId = std::max(highestId, record->ID);
    open = true;
}

template <class TRecord>
typename TEditingPhase<TRecord>::TSavedWorking TEditingPhase<TRecord>::saveWorking() const
{
    TSavedWorking saved;
    assignClones(saved.working, working);
    saved.highestId = highestId;
    return saved;
}

template <class TRecord>
void TEditingPhase<TRecord>::restoreWorking(const TSavedWorking& saved)
{
    assignClones(working, saved.working);
    highestId = saved.highestId;
}

template <class TRecord>
bool TEditingPhase<TRecord>::readEntry(TRecord& record) const
{
    const int index = rules.findIndexById(working, record.ID);
    if (index < 0)
        return false;
    record.assign(*working[std::size_t(index)]);
    return true;
}

template <class TRecord>
bool TEditingPhase<TRecord>::isEntryChanged(int index) const
{
    const TRecord* edited = recordAt(working, index);
    if (!edited)
        return false;
    const TRecord* original = recordAt(stored, index);
    if (!original)
        return true;
    // The equality test may mark the edited record; asking must not change the phase.
    auto probe = edited->clone();
    return !rules.isUnchanged(*probe, *original);
}

template <class TRecord>
bool TEditingPhase<TRecord>::checkUnique(const TRecord& candidate) const
{
    ProgramErrorHandler->clearErrors();
    for (const auto& entry : working) {
        if (!entry->isActive() || (candidate.ID != 0 && entry->ID == candidate.ID))
            continue;
        rules.collectClashes(candidate, *entry);
    }
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
bool TEditingPhase<TRecord>::update(const TRecord& candidate)
{
    if (!checkUnique(candidate))
        return false;
    const int index = rules.findIndexById(working, candidate.ID);
    if (index >= 0)
        working[std::size_t(index)]->assign(candidate);
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
bool TEditingPhase<TRecord>::add(TRecord& candidate)
{
    if (checkUnique(candidate))
        append(candidate);
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
void TEditingPhase<TRecord>::append(TRecord& candidate)
{
    candidate.ID = ++highestId;
    candidate.setActive(true);
    appendClone(working, candidate);
}

template <class TRecord>
bool TEditingPhase<TRecord>::remove(const TRecord& record)
{
    ProgramErrorHandler->clearErrors();
    const int index = rules.findIndexById(working, record.ID);
    if (index >= 0)
        working[std::size_t(index)]->setActive(false);
    return ProgramErrorHandler->succeeded();
}

template <class TRecord>
typename TEditingPhase<TRecord>::TCommitResult
TEditingPhase<TRecord>::commit(const TEditingWriters<TRecord>& writers,
                               const std::function<void()>& afterWrites, const TJoinedCommit& joined)
{
    // Each write clears the collector; the codes of the failed ones are gathered here.
    TCollectedErrors errors;
    errors.takeFromCollector();
    TCommitResult result;
    TRecords reread;
    const bool committed =
        writeWith(writers, errors, result, reread, [&] { return !joined.write || joined.write(errors); });
    errors.takeFromCollector();
    endCommit(committed, result, std::move(reread), afterWrites, errors);
    if (joined.end)
        joined.end(committed, errors);
    errors.restoreToCollector();
    return result;
}

template <class TRecord>
TJoinedCommit TEditingPhase<TRecord>::joinedCommit(const TEditingWriters<TRecord>& writers,
                                                   const std::function<void()>& afterWrites,
                                                   TCommitResult& result)
{
    // The list read again inside the transaction waits here for its end.
    auto reread = std::make_shared<TRecords>();
    return {
        [this, writers, &result, reread](TCollectedErrors& errors) {
            return writeWith(writers, errors, result, *reread, [] { return true; });
        },
        [this, afterWrites, &result, reread](bool committed, TCollectedErrors& errors) {
            endCommit(committed, result, std::move(*reread), afterWrites, errors);
        },
    };
}

template <class TRecord>
bool TEditingPhase<TRecord>::hasPendingWrites() const
{
    for (std::size_t i = 0; i < working.size(); ++i) {
        // The equality test may mark the edited entry; asking must not change the phase.
        auto probe = working[i]->clone();
        if (pendingWrite(recordAt(stored, int(i)), *probe) != TPendingWrite::None)
            return true;
    }
    return false;
}

template <class TRecord>
bool TEditingPhase<TRecord>::writeWith(const TEditingWriters<TRecord>& writers, TCollectedErrors& errors,
                                       TCommitResult& result, TRecords& reread,
                                       const std::function<bool()>& alsoInside)
{
    // Nothing to write takes no write lock, which another program may hold for a while.
    if (!hasPendingWrites()) {
        assignClones(reread, stored);
        return alsoInside();
    }
    return writers.writeTogether(
        [&] { return writeChanges(writers, errors, result, reread) && alsoInside(); });
}

template <class TRecord>
bool TEditingPhase<TRecord>::writeChanges(const TEditingWriters<TRecord>& writers, TCollectedErrors& errors,
                                          TCommitResult& result, TRecords& reread)
{
    // The writes change the records they are given (new ids, deactivated versions): copies,
    // so that a commit taken back leaves the phase as it was.
    TRecords storedCopy;
    TRecords workingCopy;
    assignClones(storedCopy, stored);
    assignClones(workingCopy, working);
    for (int i = 0; i < int(workingCopy.size()); ++i) {
        if (!writeEntry(storedCopy, *workingCopy[std::size_t(i)], i, writers, result.anyWritten)) {
            errors.takeFromCollector();
            return false;
        }
    }
    if (writers.readActive(reread))
        return true;
    errors.takeFromCollector();
    return false;
}

template <class TRecord>
void TEditingPhase<TRecord>::endCommit(bool committed, TCommitResult& result, TRecords&& reread,
                                       const std::function<void()>& afterWrites, TCollectedErrors& errors)
{
    result.committed = committed;
    if (!committed) {
        result.anyWritten = false;
        return;
    }
    cancel();
    stored = std::move(reread);
    if (result.anyWritten && afterWrites) {
        afterWrites();
        errors.takeFromCollector();
    }
}

template <class TRecord>
typename TEditingPhase<TRecord>::TPendingWrite TEditingPhase<TRecord>::pendingWrite(const TRecord* original,
                                                                                    TRecord& edited) const
{
    if (!original)
        // Added in this phase; one that was deleted again never reaches the database.
        return edited.isActive() ? TPendingWrite::Add : TPendingWrite::None;
    if (!edited.isActive())
        return TPendingWrite::Remove;
    return rules.isUnchanged(edited, *original) ? TPendingWrite::None : TPendingWrite::Modify;
}

template <class TRecord>
bool TEditingPhase<TRecord>::writeEntry(TRecords& storedCopy, TRecord& edited, int index,
                                        const TEditingWriters<TRecord>& writers, bool& written)
{
    TRecord* original = recordAt(storedCopy, index);
    bool succeeded = true;
    switch (pendingWrite(original, edited)) {
    case TPendingWrite::None:
        return true;
    case TPendingWrite::Add:
        succeeded = writers.add(edited);
        break;
    case TPendingWrite::Remove:
        succeeded = writers.remove(*original);
        break;
    case TPendingWrite::Modify:
        succeeded = writers.modify(*original, edited);
        break;
    }
    written = written || succeeded;
    return succeeded;
}
