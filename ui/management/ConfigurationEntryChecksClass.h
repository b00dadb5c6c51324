#pragma once

#include "platform/DayCountDateTime.h"

#include <QString>
#include <optional>

// What the entry checks of the configuration window look at, as the pages show it.
struct TConfigurationEntries
{
    bool createRunLogFile = false;
    QString runLogFileName;
    bool createExportFile = false;
    QString exportFileName;
    bool checkBagCodeSize = false;
    QString bagCodeSizeEntry;
    bool checkBagCodeRegEx = false;
    QString bagCodeRegExEntry;
    bool checkBagSchedule = false;
    // The chosen file of registered bags; empty when none was chosen.
    QString bagScheduleFile;
};

// The field that gets the focus after a failed check.
enum class TEntryField
{
    None,
    RunLogFileName,
    ExportFileName,
    BagCodeSizeEntry,
    BagCodeRegExEntry,
};

struct TEntryCheckFailure
{
    // The tree node whose page is shown.
    int node;
    TEntryField focus;
    QString message;
};

// What the regular-expression test shows: an error box or an information box.
struct TRegExTestResult
{
    bool failed;
    QString message;
};

// The entry checks of the configuration window and its test of a bag-code expression.
// Expressions are compiled here, never into the pattern that live scans use.
class TConfigurationEntryChecks
{
public:
    // 0 when the pattern gives a usable file name at `now`; 1 empty, 2 an odd number of
    // double quotes, 4 a character that no file name may hold.
    static int checkEnteredFileName(const QString& pattern, TDateTime now);
    // A comma-separated list of lengths and ranges of one or two digits, no blanks.
    static bool isBagCodeSizeListValid(const QString& entry);
    // The first check that fails, in the order of the window's checks.
    static std::optional<TEntryCheckFailure> checkEnteredData(const TConfigurationEntries& entries,
                                                              TDateTime now);
    static TRegExTestResult testRegularExpression(const QString& expression, const QString& text);
};
