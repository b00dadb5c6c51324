#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// The whole result of a query, read into memory, with a cursor over its rows.  Fields are
// addressed by column name (case-insensitive, as SQL names are); a NULL field reads as 0 or
// as an empty text.  Asking for a column the result does not have, or reading past the last
// row, reads 0 or empty too and marks the table failed, so that a reader can check once
// after a row instead of after every field.
class TResultTable
{
public:
    using Cell = std::variant<std::monostate, qint64, double, QString>;
    using Row = std::vector<Cell>;

    TResultTable() = default;
    TResultTable(QStringList columns, std::vector<Row> rows);

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return int(columns.size()); }
    const QStringList& columnNames() const { return columns; }

    void moveFirst() { current = 0; }
    void next() { ++current; }
    bool eof() const { return current >= rows.size(); }

    qint64 fieldAsInteger(QAnyStringView column);
    double fieldAsDouble(QAnyStringView column);
    QString fieldAsString(QAnyStringView column);

    bool failed() const { return !error.isEmpty(); }
    const QString& errorMessage() const { return error; }

private:
    const Cell* cell(QAnyStringView column);
    int columnOf(QAnyStringView name);

    QStringList columns;
    // Per column, the first column of the same name: with a name twice (a join selecting ID
    // from two tables) the first one counts.
    std::vector<int> firstOfName;
    // Readers fetch the fields of a row mostly in column order, so the search for a name
    // starts after the column found last.
    int nextColumn = 0;
    std::vector<Row> rows;
    std::size_t current = 0;
    QString error;
};
