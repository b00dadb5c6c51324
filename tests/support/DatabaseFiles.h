/*
 * Makes database files in its own temporary folder from the template the build generates, and
 * reads them over a separate SQLite connection so checks do not depend on the handler under test.
 * fromTemplate copies the template and empties every table that has a FINGERPRINT column. It also
 * resets each such table's autoincrement counter, then runs the given statements. select, tables
 * and columns each open the file read-only for the one call. The folder and its files are removed
 * with the object.
 */
#pragma once

#include "data/SqliteConnectionClass.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder with database files made from the generated template, and a few
// ways to look into them that do not go through the handler under test.
class DatabaseFiles
{
public:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // The path is fixed at compile time from QUORLANE_BIN_DIR.
    static QString templatePath() { return QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"); }

    // A copy of the template as the build made it, with the rows it is seeded with.
    QString copyOfTemplate(const QString& name = QStringLiteral("Quorlane.data"))
    {
        const QString file = path(name);
        // QFile::copy does not overwrite, so the old file is removed first to let a name be
        // reused.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(templatePath(), file)) << file.toStdString();
        // Owner read and write let the file be opened for writing even when the template's
        // permissions are read-only.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }

    // A copy of the template whose fingerprinted tables are empty again, their IDs counted
    // from 1, then the statements run on it.
    QString fromTemplate(const QStringList& statements = {},
                         const QString& name = QStringLiteral("Quorlane.data"))
    {
        const QString file = copyOfTemplate(name);
        // Seed rows are cleared before the caller's statements run, so their inserts land in empty
        // tables whose IDs start at 1.
        run(file, withoutSeedRows(file));
        run(file, statements);
        return file;
    }

    static void run(const QString& file, const QStringList& statements)
    {
        TSqliteConnection db;
        // Statements run in order, and the first one that fails stops the rest and reports its SQL
        // with the error.
        ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::Create)) << db.errorMessage().toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.errorMessage().toStdString();
    }

    // Each call opens its own read-only connection, and failures are reported as non-fatal, so the
    // calling test goes on.
    static TResultTable select(const QString& file, const QString& sql, const TSqlParams& params = {})
    {
        TSqliteConnection db;
        TResultTable result;
        EXPECT_TRUE(db.open(file, TSqliteConnection::OpenMode::ReadOnly)) << db.errorMessage().toStdString();
        EXPECT_TRUE(db.query(sql, params, result))
            << sql.toStdString() << ": " << db.errorMessage().toStdString();
        return result;
    }

    static QSet<QString> tables(const QString& file)
    {
        QSet<QString> names;
        TResultTable result =
            select(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        for (result.moveFirst(); !result.eof(); result.next())
            names.insert(result.fieldAsString(QStringLiteral("name")));
        return names;
    }

    static QStringList columns(const QString& file, const QString& table)
    {
        QStringList names;
        TResultTable result = select(file, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
        for (result.moveFirst(); !result.eof(); result.next())
            names << result.fieldAsString(QStringLiteral("name"));
        return names;
    }

private:
    static QStringList withoutSeedRows(const QString& file)
    {
        QStringList statements;
        // Only tables with a FINGERPRINT column are selected, so all other tables keep their
        // template rows.
        TResultTable written =
            select(file, QStringLiteral("SELECT m.name FROM sqlite_master m WHERE m.type = "
                                        "'table' AND EXISTS (SELECT 1 FROM "
                                        "pragma_table_info(m.name) WHERE name = 'FINGERPRINT')"));
        for (written.moveFirst(); !written.eof(); written.next()) {
            const QString table = written.fieldAsString(QStringLiteral("name"));
            // Removing a table's sqlite_sequence row restarts its AUTOINCREMENT at 1; for a table
            // without one there is no such row, and the delete changes nothing.
            statements << QStringLiteral("DELETE FROM [%1]").arg(table)
                       << QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(table);
        }
        return statements;
    }

    QTemporaryDir dir;
};
