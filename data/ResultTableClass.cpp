/*
 * Reads the fields of an in-memory query result by column name and converts whatever a cell holds
 * (nothing, a whole number, a real or text) into the type the reader asks for. The constructor
 * maps each column to the first column of the same name. columnOf searches the names starting
 * after its last hit and returns that first index. cell checks the column and then the cursor,
 * recording a message instead of failing. The three field readers convert through std::visit with
 * saturating and lenient text conversions, so a field that cannot be read comes back as 0 or
 * empty.
 */
#include "data/ResultTableClass.h"

#include <cmath>
#include <limits>

namespace {

template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

// Out-of-range values saturate, as the database's own conversion does; a plain cast
// would be undefined.
qint64 saturatedInteger(double value)
{
    // 2^63 is exactly representable as a double while qint64's maximum is not, so value >= limit
    // catches everything above the range; -2^63 is exactly the minimum, so only values below it
    // clamp. For example, 1e19 gives the maximum.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // NaN has no integer value and reads 0.
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

qint64 textToInteger(const QString& text)
{
    bool ok = false;
    // A whole number such as "42" is taken as it is; "4.7" fails here, is read as a real and is
    // truncated to 4; text that is neither reads 0.
    const qint64 whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.trimmed().toDouble(&ok);
    return ok ? saturatedInteger(real) : 0;
}

double textToDouble(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

TResultTable::TResultTable(QStringList columns, std::vector<Row> rows)
    : columns(std::move(columns)), rows(std::move(rows))
{
    for (int i = 0; i < this->columns.size(); ++i) {
        int first = 0;
        // This always stops, at the latest when first reaches i. For example, columns ID, NAME, id
        // give firstOfName {0, 1, 0}.
        while (this->columns[first].compare(this->columns[i], Qt::CaseInsensitive) != 0)
            ++first;
        firstOfName.push_back(first);
    }
}

// Names compare case-insensitively, as SQL names do.
int TResultTable::columnOf(QAnyStringView name)
{
    const int count = int(columns.size());
    for (int i = 0; i < count; ++i) {
        // The search wraps around. nextColumn may equal count after a hit on the last column; the
        // modulo then starts again at 0.
        const int candidate = (nextColumn + i) % count;
        if (QAnyStringView::compare(columns[candidate], name, Qt::CaseInsensitive) == 0) {
            nextColumn = candidate + 1;
            // A later duplicate of a name is found here but answers with the first column's cell,
            // while the search still moves on past it.
            return firstOfName[std::size_t(candidate)];
        }
    }
    return -1;
}

const TResultTable::Cell* TResultTable::cell(QAnyStringView column)
{
    const int index = columnOf(column);
    if (index < 0) {
        error = QStringLiteral("no such column: %1").arg(column.toString());
        return nullptr;
    }
    // Each failure replaces the message, so errorMessage holds the last one.
    if (eof()) {
        error = QStringLiteral("no current row");
        return nullptr;
    }
    return &rows[current][std::size_t(index)];
}

qint64 TResultTable::fieldAsInteger(QAnyStringView column)
{
    const Cell* value = cell(column);
    if (!value)
        return 0;
    return std::visit(Overloaded{[](std::monostate) { return qint64(0); }, [](qint64 v) { return v; },
                                 [](double v) { return saturatedInteger(v); },
                                 [](const QString& v) { return textToInteger(v); }},
                      *value);
}

double TResultTable::fieldAsDouble(QAnyStringView column)
{
    const Cell* value = cell(column);
    if (!value)
        return 0.0;
    return std::visit(Overloaded{[](std::monostate) { return 0.0; }, [](qint64 v) { return double(v); },
                                 [](double v) { return v; },
                                 [](const QString& v) { return textToDouble(v); }},
                      *value);
}

QString TResultTable::fieldAsString(QAnyStringView column)
{
    const Cell* value = cell(column);
    if (!value)
        return {};
    return std::visit(
        Overloaded{[](std::monostate) { return QString(); }, [](qint64 v) { return QString::number(v); },
                   // The database writes a REAL as text with 15 significant digits.
                   [](double v) { return QString::number(v, 'g', 15); }, [](const QString& v) { return v; }},
        *value);
}
