#pragma once

#include <QString>

// The 23 tables of the database, in the order in which the whole-file check looks for them.
enum class DatabaseTable
{
    DeviceTypes,
    RotorTypes,
    BucketTypes,
    Instruments,
    Users,
    Products,
    Settings,
    Limits,
    Setups,
    BagResults,
    RunResults,
    Bags,
    Runs,
    BagFindings,
    RunFindings,
    DeviceConfigurations,
    BagSchedules,
    RunErrors,
    EmulationTypes,
    SettingsLimits,
    SetupTypes,
    RunReviews,
    AccessHistory,
};

constexpr int databaseTableCount = int(DatabaseTable::AccessHistory) + 1;

// What went wrong with a table; a table's error code is its number * 100 + the kind.
enum class TableFailure
{
    Missing = 1,
    ReadFailed = 2,
    NoResultTable = 4,
    SqliteFailed = 5,
    NoRow = 6,
    DeactivateFailed = 8,
    DeleteFailed = 10,
    InsertFailed = 14,
    UpdateFailed = 16,
    NoSearchKey = 17,
};

QString tableName(DatabaseTable table);
int tableNumber(DatabaseTable table);
int tableErrorCode(DatabaseTable table, TableFailure kind);

// Whether the database answered the reads since the collector was last cleared: each found
// its row, or the database had none (or nothing was asked for).  Any other code in the
// collector is a read that failed, to another connection's lock or to an I/O error on a
// shared workspace, and says nothing about what the file holds.
bool databaseAnswered();
