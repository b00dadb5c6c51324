/*
 * Builds database files for tests by copying the template made at build time into a temporary
 * folder and running SQL on the copy. Tables, columns and query results are read back through a
 * separate TSqliteConnection. The static helpers take any file path; only path and fromTemplate
 * use the temporary folder, which goes away with the object.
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
    // Names a file in the temporary folder; the file need not exist.
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // QUORLANE_BIN_DIR is a string literal joined to the rest at compile time, so the build fixes
    // the path.
    static QString templatePath() { return QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"); }

    // A copy of the template, then the statements run on it.
    QString fromTemplate(const QStringList& statements = {},
                         const QString& name = QStringLiteral("Quorlane.data"))
    {
        const QString file = path(name);
        // QFile::copy does not overwrite, so an earlier file of this name is removed first; two
        // calls with the default name thus return the same path, the second copy replacing the
        // first.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(templatePath(), file)) << file.toStdString();
        // Owner read and write, so the statements can change the copy whatever mode the template
        // file has.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // With no statements the file is the template unchanged.
        run(file, statements);
        return file;
    }

    static void run(const QString& file, const QStringList& statements)
    {
        TSqliteConnection db;
        // ASSERT in this void helper returns at the first failure, so later statements are not
        // run.
        ASSERT_TRUE(db.open(file, TSqliteConnection::OpenMode::Create)) << db.errorMessage().toStdString();
        for (const QString& sql : statements)
            ASSERT_TRUE(db.execute(sql)) << sql.toStdString() << ": " << db.errorMessage().toStdString();
    }

    static TResultTable select(const QString& file, const QString& sql, const TSqlParams& params = {})
    {
        TSqliteConnection db;
        TResultTable result;
        // Opened read only, so the query cannot change the file; EXPECT is used because ASSERT
        // cannot sit in a function returning a value, and on failure whatever the table holds is
        // returned.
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
    // Removed with its files when the object is destroyed.
    QTemporaryDir dir;
};
