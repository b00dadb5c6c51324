#include "ui/evaluation/ReportPrinterHandlerClass.h"

#include "comm/RunManagerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/evaluation/RunReportPageClass.h"
#include "ui/main/PrinterClass.h"

#include <QStringList>

namespace {

// The lab must know which reports are missing from the pile, so a run is never left out
// silently.
void reportUnreadRuns(const QStringList& runIds, int errorCode)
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
    if (errorCode != 0)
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

void TReportPrinterHandler::printRunReports(const std::vector<qint64>& runIds)
{
    QStringList notRead;
    int firstCode = 0;
    for (const qint64 runId : runIds) {
        const TOutcome outcome = printRunReport(runId);
        if (outcome == TOutcome::JobNotStarted)
            break;
        if (outcome == TOutcome::RunNotRead) {
            if (notRead.isEmpty())
                firstCode = firstCollectedCode();
            notRead << QString::number(runId);
        }
    }
    if (!notRead.isEmpty())
        reportUnreadRuns(notRead, firstCode);
}

TReportPrinterHandler::TOutcome TReportPrinterHandler::printRunReport(qint64 runId)
{
    if (!RunManager->loadStoredRun(runId))
        return TOutcome::RunNotRead;
    TPrinter& target = printer();
    target.settings().setPageOrientation(QPageLayout::Portrait);
    TOutcome outcome = TOutcome::JobNotStarted;
    if (target.beginDoc(QStringLiteral("Quorlane Protokoll %1").arg(runId))) {
        data.collectReportData(runId);
        data.loadActualValues(runId);
        TRunReportPage(target.canvas(), target.pageRect(), data).draw();
        target.endDoc();
        outcome = TOutcome::Printed;
    }
    RunManager->releaseRun(runId);
    return outcome;
}
