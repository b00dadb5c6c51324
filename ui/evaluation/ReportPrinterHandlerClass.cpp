#include "ui/evaluation/ReportPrinterHandlerClass.h"

#include "comm/RunManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/evaluation/RunReportPageClass.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/PrinterClass.h"

#include <QStringList>

namespace {

// The lab must know which reports are missing from the pile, so a run is never left out
// silently.
void reportUnreadRuns(const QStringList& runIds, int errorCode, bool byLock)
{
    QStringList lines;
    if (runIds.size() == 1) {
        lines << QStringLiteral("Der Lauf mit der ID %1 konnte nicht aus der Datenbank gelesen").arg(runIds.front())
              << QStringLiteral("werden. Für diesen Lauf wurde kein Protokoll gedruckt.");
    } else {
        lines << QStringLiteral("Die Läufe mit den folgenden IDs konnten nicht aus der Datenbank")
              << QStringLiteral("gelesen werden. Für diese Läufe wurde kein Protokoll gedruckt:")
              << runIds.join(QStringLiteral(", "));
    }
    if (byLock)
        lines << QString() << databaseRefusalLine(true) + QStringLiteral("; bitte versuchen Sie es später erneut.");
    else if (errorCode != 0)
        lines << QString() << QStringLiteral("Der Fehlercode lautet: %1").arg(errorCode);
    showError(messageLines(lines));
}

int firstCollectedCode()
{
    TProgramErrorObject error;
    return ProgramErrorHandler->getFirstError(error) ? error.code : 0;
}

TReportPrinterHandler handler;

} // namespace

TReportPrinterHandler* const ReportPrinterHandler = &handler;

TReportPrinterHandler::TReportPrinterHandler(const TClock& clock) : data(clock) {}

// Under another program's lock the reports wait for it once: after a refusal the other runs
// are asked without waiting.
void TReportPrinterHandler::printRunReports(const std::vector<qint64>& runIds)
{
    QStringList notRead;
    int firstCode = 0;
    TLockWaitSeries reads(*RunManager, RunManager->getLockWait());
    bool byLock = false;
    for (const qint64 runId : runIds) {
        const TOutcome outcome = reads([&] { return printRunReport(runId); });
        if (outcome == TOutcome::JobNotStarted)
            break;
        if (outcome == TOutcome::RunNotRead) {
            if (notRead.isEmpty())
                firstCode = firstCollectedCode();
            notRead << QString::number(runId);
            byLock = byLock || reads.wasLastRefused();
        }
    }
    if (!notRead.isEmpty())
        reportUnreadRuns(notRead, firstCode, byLock);
}

// The report is read whole before its job begins: a name or code that the lock kept back
// would print as missing.
TReportPrinterHandler::TOutcome TReportPrinterHandler::printRunReport(qint64 runId)
{
    const TLockRefusalWatch lock(*DatabaseHandler);
    if (!RunManager->loadStoredRun(runId))
        return TOutcome::RunNotRead;
    data.collectReportData(runId);
    data.loadActualValues(runId);
    TOutcome outcome = TOutcome::RunNotRead;
    if (!lock.refused()) {
        TPrinter& target = printer();
        target.settings().setPageOrientation(QPageLayout::Portrait);
        outcome = TOutcome::JobNotStarted;
        if (target.beginDoc(QStringLiteral("Quorlane Protokoll %1").arg(runId))) {
            TRunReportPage(target.canvas(), target.pageRect(), data).draw();
            target.endDoc();
            outcome = TOutcome::Printed;
        }
    }
    RunManager->releaseRun(runId);
    return outcome;
}
