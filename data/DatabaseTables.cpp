/*
 * Maps each DatabaseTable, through a fixed array indexed by the enum's value, to its name and its
 * number, and builds error codes as number * 100 + failure kind. databaseAnswered turns this
 * around: it accepts the collector only when every code in it belongs to a known table and is
 * NoRow or NoSearchKey.
 */
#include "data/DatabaseTables.h"

#include "data/ProgramErrorHandlerClass.h"

#include <algorithm>
#include <array>

namespace {

struct TableEntry
{
    const char* name;
    int number;
};

// Indexed by DatabaseTable; the numbers are part of the error codes users report.
constexpr std::array<TableEntry, databaseTableCount> tables{{
    {"DEVICE_TYPES", 104},  {"ROTOR_TYPES", 105},  {"BUCKET_TYPES", 107},    {"INSTRUMENTS", 108},
    {"USERS", 109},         {"PRODUCTS", 110},     {"SETTINGS", 112},        {"LIMITS", 113},
    {"SETUPS", 111},        {"BAG_RESULTS", 114},  {"RUN_RESULTS", 115},     {"BAGS", 118},
    {"RUNS", 119},          {"BAG_FINDINGS", 116}, {"RUN_FINDINGS", 117},    {"DEVICE_CONFIGURATIONS", 101},
    {"BAG_SCHEDULES", 120}, {"RUN_ERRORS", 121},   {"EMULATION_TYPES", 106}, {"SETTINGS_LIMITS", 102},
    {"SETUP_TYPES", 103},   {"RUN_REVIEWS", 122},  {"ACCESS_HISTORY", 123},
}};

const TableEntry& entry(DatabaseTable table)
{
    return tables[std::size_t(table)];
}

} // namespace

QString tableName(DatabaseTable table)
{
    return QString::fromLatin1(entry(table).name);
}

int tableNumber(DatabaseTable table)
{
    return entry(table).number;
}

int tableErrorCode(DatabaseTable table, TableFailure kind)
{
    // Example: USERS has number 109 and NoRow is 6, giving 109 * 100 + 6 = 10906.
    return tableNumber(table) * 100 + int(kind);
}

bool databaseAnswered()
{
    const auto isAnswer = [](int code) {
        // 10906 splits into kind 6 and table number 109; a code whose hundreds part is not in the
        // array never counts as an answer.
        const int kind = code % 100;
        const bool tableCode = std::any_of(tables.begin(), tables.end(), [code](const TableEntry& table) {
            return code / 100 == table.number;
        });
        return tableCode && (kind == int(TableFailure::NoRow) || kind == int(TableFailure::NoSearchKey));
    };
    TProgramErrorObject error;
    // Reads until getError fails; an empty collector returns true.
    for (int index = 0; ProgramErrorHandler->getError(index, error); ++index) {
        if (!isAnswer(error.code))
            return false;
    }
    return true;
}
