#pragma once

#include "data/SqliteConnectionClass.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>
#include <vector>

// Included by the handler's own sources only: it lets SQLite's declarations in, so that the
// fields of a row are read straight from the statement, row after row of a year of runs.

// The current row of a statement being stepped through, valid only while the reader runs.
// Fields are addressed by column name (case-insensitive); a NULL field reads as 0 or as an
// empty text.  Asking for a column the statement does not yield reads 0 or empty too and
// fails the whole read.
class TSqlRow
{
public:
    explicit TSqlRow(sqlite3_stmt* stepped);

    // The column's place in the row; -1 when the statement yields no such column.
    int column(const char* name);

    qint64 integer(int place) const { return place < 0 ? 0 : sqlite3_column_int64(statement, place); }
    double real(int place) const { return place < 0 ? 0.0 : sqlite3_column_double(statement, place); }
    QString text(int place) const;
    qint64 integer(const char* name) { return integer(column(name)); }
    QString text(const char* name) { return text(column(name)); }

    bool failed() const { return !error.isEmpty(); }
    const QString& errorMessage() const { return error; }

private:
    sqlite3_stmt* statement;
    std::vector<QByteArray> names;
    QString error;
};

// A column that a reader reads on every row of many: its place is looked up by its name at
// the first row only.
class TRowColumn
{
public:
    explicit TRowColumn(const char* columnName) : name(columnName) {}

    int in(TSqlRow& row)
    {
        if (place < 0)
            place = row.column(name);
        return place;
    }

private:
    const char* name;
    int place = -1;
};

template <class TReadRow>
bool TSqliteConnection::forEachRow(const QString& sql, const TSqlParams& params, TReadRow&& readRow)
{
    return withStatement(sql, params, [this, &readRow](sqlite3_stmt* raw) {
        TSqlRow row(raw);
        while (stepToRow(raw)) {
            readRow(row);
            if (row.failed())
                return fail(row.errorMessage());
        }
        return stepsEnded();
    });
}
