#pragma once

#include "data/RunSearchClass.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class TAsciiExportHandler;
class TRunManager;

// How an export of stored runs to the run table file ended: 0 all exported; 1 the one
// selected run could not be read, 2 it could not be written; 3 and 4 the same for one of
// several runs.  The last failure decides; the runs that failed are named.
struct TRunExportOutcome
{
    int status = 0;
    std::vector<qint64> failedRuns;
};

// Appends stored runs to the run table file, each opened in the run manager for the
// export and released after it.  A run that cannot be read or written is skipped and keeps
// its pending flag; the others are exported and lose theirs.
class TRunTableExport
{
public:
    TRunTableExport(TRunManager& runs, TAsciiExportHandler& exports) : runs(runs), exports(exports) {}

    // The runs in the order given; a single selected run gets the single-run statuses.
    TRunExportOutcome exportRuns(const TIdList& runIds, bool singleSelection);

    // The text of the box that reports the outcome.
    static QString outcomeMessage(const TRunExportOutcome& outcome);

private:
    TRunManager& runs;
    TAsciiExportHandler& exports;
};
