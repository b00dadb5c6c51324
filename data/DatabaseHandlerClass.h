#pragma once

#include "data/DatabaseTables.h"
#include "data/ResultTableClass.h"
#include "data/SqliteConnectionClass.h"
#include "platform/Clock.h"

#include <QString>
#include <memory>

// Codes for the database file as a whole; a table's own codes come from tableErrorCode().
enum DatabaseErrorCode : int
{
    dbFileMissing = 10001,
    dbTableLookupFailed = 10002,
    dbNotOpen = 10004,
    dbQueryFailed = 10005,
    dbNoResultTable = 10006,
    dbUpgradeFailed = 10007,
    dbUpgradeNeeded = 10008,
};

// The only code that reads or writes the database file.  Every public operation but the
// four marked below clears the error collector first and returns whether it stayed empty.
// It keeps no cache: every operation goes to the file.
class TDatabaseHandler
{
public:
    explicit TDatabaseHandler(const TClock& clock = systemClock());

    // False (10008) when a table or a column of a newer schema is missing.  The check, the
    // upgrade and the marking of fingerprints use a connection of their own, before the open.
    bool checkDatabase(const QString& fileName);
    // Backs the file up first and refuses without the copy; runs in one transaction, so a
    // failure (10007) leaves the file as it was.
    bool updateDatabase(const QString& fileName);
    // "yyyymmdd_QUORLANE_DATA.BAK" beside the file, at most one a day; true when today's
    // copy exists.  Leaves the collector alone.
    bool backupDatabase(const QString& fileName);
    // Marks every fingerprinted row for re-signing at its next read, all or nothing.
    // Leaves the collector alone.
    void invalidateFingerprints(const QString& fileName);

    bool openDatabase(const QString& fileName);
    // Leaves the collector alone.
    void closeDatabase();
    // Whether the open file holds DEVICE_TYPES.  Leaves the collector alone.
    bool isDatabaseUsable();

    // Run first by every table operation.  It does not clear the collector, so it also
    // fails once an earlier step of the same operation has failed.
    bool checkTable(DatabaseTable table);

    // The free query of run evaluation: one SELECT with its values bound; the caller owns
    // the whole result, and receives none on failure.
    bool executeQuery(const QString& sql, const TSqlParams& params, std::unique_ptr<TResultTable>& result);

    // The lookups in the read-only catalogue tables live in their own unit
    // (CatalogueTablesClass) and read through readTable().
    friend class TCatalogueTables;

private:
    // The two steps every table operation is built of; each adds the given code with
    // SQLite's message when it fails.
    static bool runStatement(TSqliteConnection& db, const QString& sql, const TSqlParams& params,
                             int failureCode);
    bool readTable(const QString& sql, const TSqlParams& params, TResultTable& table, int sqliteCode,
                   int noResultCode);

    bool makeBackup(const QString& fileName, QString& error) const;
    static bool applyUpgrade(TSqliteConnection& db);

    const TClock& clock;
    TSqliteConnection connection;
};

// Created at program start, released by the main window's close handler.
extern TDatabaseHandler* DatabaseHandler;
