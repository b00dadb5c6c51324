/*
 * Reads fields of a stepped SQLite statement's current row: names are captured once at
 * construction, and an unknown name records an error that fails the whole read.
 */
#include "data/SqlRowClass.h"

TSqlRow::TSqlRow(sqlite3_stmt* stepped) : statement(stepped)
{
    for (int i = 0; i < sqlite3_column_count(statement); ++i)
        names.emplace_back(sqlite3_column_name(statement, i));
}

int TSqlRow::column(const char* name)
{
    for (std::size_t place = 0; place < names.size(); ++place) {
        // Case-insensitive and linear; with duplicate column names the first one wins.
        if (qstricmp(names[place].constData(), name) == 0)
            return int(place);
    }
    error = QStringLiteral("no such column: %1").arg(QLatin1String(name));
    return -1;
}

QString TSqlRow::text(int place) const
{
    if (place < 0)
        return {};
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, place));
    // Bytes are asked after the text, so the length matches the converted UTF-8.
    return QString::fromUtf8(utf8, sqlite3_column_bytes(statement, place));
}
