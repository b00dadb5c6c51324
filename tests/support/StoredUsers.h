#pragma once

#include "data/SqliteConnectionClass.h"

#include <QString>
#include <gtest/gtest.h>

// Every row of the users table with its fingerprint, read behind the program's back: any
// change to a user (a new version, a deletion, a change in place) changes it.
inline QString usersTableState(const QString& databaseFile)
{
    TSqliteConnection db;
    TResultTable rows;
    EXPECT_TRUE(db.open(databaseFile, TSqliteConnection::OpenMode::ReadOnly));
    EXPECT_TRUE(
        db.query(QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || IFNULL(FINGERPRINT, ''), ',') AS STATE "
                                "FROM (SELECT ID, FINGERPRINT FROM USERS ORDER BY ID)"),
                 {}, rows));
    rows.moveFirst();
    return rows.eof() ? QString() : rows.fieldAsString(QStringLiteral("STATE"));
}
