#pragma once

#include "platform/Clock.h"
#include "ui/evaluation/RunReportDataClass.h"

#include <QtGlobal>
#include <vector>

// Prints the one-page reports ("Protokoll") of stored runs on the program's printer, one
// print job per run.  The one object lives to the end of the process.
class TReportPrinterHandler
{
public:
    enum class TOutcome
    {
        Printed,
        // Nothing printed: the run could not be read.
        RunNotRead,
        // Nothing printed: the printer refused the job and said so.
        JobNotStarted
    };

    explicit TReportPrinterHandler(const TClock& clock = systemClock());

    // The reports of the runs in their order on the printer as it is set up.  Runs that
    // cannot be read are named in one message at the end; a printer that refuses a job
    // ends the printing.
    void printRunReports(const std::vector<qint64>& runIds);
    TOutcome printRunReport(qint64 runId);

    // What the last report showed.
    const TRunReportData& reportData() const { return data; }

private:
    TRunReportData data;
};

extern TReportPrinterHandler* const ReportPrinterHandler;
