#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/RunSearchClass.h"
#include "ui/evaluation/SelectedTableRowsClass.h"
#include "ui/evaluation/TableSaveListClass.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

// What a load found: the query failed (its code is in the error collector; the rows shown
// before stay), or it found no row, or some.
enum class TListLoad
{
    Failed,
    NoRows,
    Rows
};

// One column of a list: its caption, its width in a grid of the design height and the
// field that saved lists write its values under.
struct TEvaluationColumn
{
    const char16_t* caption;
    int designWidth;
    const char* key;
};

// A filter list's choice: none ("<alle>") passes every row, a text the rows that hold
// exactly that text (a missing value holds the empty text).
using TFilterChoice = std::optional<QString>;

// A choice applied to the texts of a list's pool, worked out once per filter pass: which
// text numbers pass.
class TTextFilter
{
public:
    void prepare(const TFilterChoice& choice, const TListTextPool& texts);
    bool passes(qint32 number) const { return passesAll || passing[std::size_t(number)]; }

private:
    bool passesAll = true;
    std::vector<char> passing;
};

// One of run evaluation's two lists: the rows of the last query, the rows the filters let
// through, the selection, and the columns with their texts.  Row numbers are the grid's:
// the title row is row 0, the shown rows are 1 to getShownCount().
//
// A search may find a year of runs, so the side tables (errors, reviews, findings) are
// not read with the rows: a block of shown rows reads them when one of its cells is first
// asked for, and a filter that needs them reads them for every row.  Under another
// program's lock the rows loaded wait for it once: after one refusal their other blocks
// ask without waiting.  The rows the database did not answer show that they are not known,
// and are asked again by a filter that needs them and before they are saved or printed.
class TEvaluationList
{
public:
    virtual ~TEvaluationList() = default;

    int columnCount() const { return int(columns.size()); }
    QString columnCaption(int column) const;
    // The column's width in a grid of the design height.
    int columnDesignWidth(int column) const;

    // Whether a query's rows are held; filtering does nothing without them.
    bool isLoaded() const { return loaded; }
    int getShownCount() const { return int(shown.size()); }
    // The text of a cell of a shown row; empty for any other row.
    QString cellText(int row, int column);
    // The value of the column "ID" of a shown row; 0 for any other row.
    qint64 getRowId(int row) const;

    TSelectedTableRows& selection() { return rowSelection; }
    const TSelectedTableRows& selection() const { return rowSelection; }
    // The rows commands act on: the selected rows in the order they were selected, or else
    // every shown row in grid order.
    std::vector<int> rowsOfTab() const;
    // The "ID" values of the rows of the tab, in that order.
    TIdList idsOfTab() const;
    // The shown rows given, in that order, as saved and printed lists take them; the list
    // must outlive it.
    TTableSaveList saveList(std::vector<int> rows);

    // The filter pass: clears the selection and shows the loaded rows that every filter
    // passes, in the order of the query; nothing happens while no rows are held.
    void updateDataTableView();
    // No row shown and none selected; the rows held stay.
    void showEmptyDataTable();
    // Lets go of the rows held.
    void releaseTable();
    // After the side tables changed for these ids (a finding was given): the rows held with
    // them read their side texts again when next shown.
    void readSideTablesAgain(const TIdList& ids);
    // Before shown rows leave the program as a saved or printed list: reads the side texts
    // they lack, those the database did not answer before included, waiting for the lock
    // once at most; false when some stay unanswered, whose cells would say only that they
    // are not known.
    bool readSideTablesOfRows(const std::vector<int>& rows);

protected:
    // The columns live as long as the list; the root is the element of a saved XML list
    // that holds its entries.
    TEvaluationList(TDatabaseHandler& handler, std::span<const TEvaluationColumn> columns, QString savedListRoot)
        : database(handler), columns(columns), savedListRoot(std::move(savedListRoot))
    {}

    virtual int loadedCount() const = 0;
    virtual qint64 loadedRowId(int loadedRow) const = 0;
    virtual bool rowPassesFilters(int loadedRow) = 0;
    virtual QString loadedCellText(int loadedRow, int column) = 0;
    // Fills the side texts of the rows from the side tables of their ids.  A side table
    // the database refused (another program's lock) says nothing of the rows: their texts
    // are unreadText, never the empty text of a row without entries.  True when every side
    // table answered.
    virtual bool readSideTables(const std::vector<int>& loadedRows, const TIdList& ids) = 0;
    static inline const QString unreadText = QStringLiteral("?");
    // Drops the rows held; released, their memory goes too, else the next load reuses it.
    virtual void dropRows(bool release) = 0;

    // Called by a load once its query ran into the rows being loaded, beside those held:
    // when it succeeded they become the rows held, none shown and no side table read.  A
    // query the database refused (another program's lock) or that failed leaves the rows
    // held and shown as they were.
    TListLoad takeLoaded(bool querySucceeded);
    // The rows being loaded become the rows held, and the rows held, dropped, the memory of
    // the next load.
    virtual void swapLoadedRows() = 0;
    // Run before each filter pass; false when no filter is on, so that every row passes.
    virtual bool prepareFilterPass() = 0;
    // The row held that a shown row shows.
    int loadedRowOf(int row) const { return shown[std::size_t(row - 1)]; }
    // The side texts of the block of shown rows around the row, read once.
    void readSideTablesAround(int row);
    // The side texts of every row held, for a filter that needs them.
    void readAllSideTables();

    TDatabaseHandler& database;

private:
    enum class TSideRead : char
    {
        Unread,
        Read,
        // Refused by the lock or failed: shown as not known, asked again before it leaves.
        Unanswered
    };
    using TLockWaits = TLockWaitSeries<TDatabaseHandler>;

    // False when the database did not answer.
    bool readSideTablesOf(const std::vector<int>& loadedRows, TLockWaits& waits);
    // Those of the rows loaded last, begun at their first side read.
    TLockWaits& loadWaits();

    std::span<const TEvaluationColumn> columns;
    QString savedListRoot;

    bool loaded = false;
    // Per row held: whether its side texts were read.
    std::vector<TSideRead> sideReads;
    std::optional<TLockWaits> sideReadWaits;
    // The loaded rows shown, in grid order (grid row r is shown[r - 1]).
    std::vector<int> shown;
    TSelectedTableRows rowSelection;
};
