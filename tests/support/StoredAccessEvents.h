#pragma once

#include "platform/DayCountDateTime.h"
#include "tests/support/DatabaseFiles.h"

#include <QString>
#include <tuple>
#include <vector>

// An event of the access history as the database holds it: event, time as the history
// shows it, and the user's id or the name.
using TStoredEvent = std::tuple<qint32, QString, QString>;

// In the order of their rows, read apart from the program.
inline std::vector<TStoredEvent> storedEvents(const QString& database)
{
    TResultTable rows = DatabaseFiles::select(
        database, QStringLiteral("SELECT LOGGED_EVENT, TIME_STAMP, USER_ID, LOG_ON_NAME FROM ACCESS_HISTORY "
                                 "ORDER BY ID"));
    std::vector<TStoredEvent> events;
    for (rows.moveFirst(); !rows.eof(); rows.next()) {
        const qint64 user = rows.fieldAsInteger(QStringLiteral("USER_ID"));
        events.emplace_back(
            qint32(rows.fieldAsInteger(QStringLiteral("LOGGED_EVENT"))),
            formatDateTime(u"hh:nn:ss", roundToSecond(rows.fieldAsDouble(QStringLiteral("TIME_STAMP")))),
            user != 0 ? QString::number(user) : rows.fieldAsString(QStringLiteral("LOG_ON_NAME")));
    }
    return events;
}
