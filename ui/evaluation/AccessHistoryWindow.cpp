/*
 * Runs the access-history dialog. It lays out fixed controls, keeps one TAccessHistoryTable across
 * showings, and routes every button through handlers that first reset the auto log-off deadline.
 * Each showing clears the grid and disables save and print until a search returns rows, and the
 * period fields show the table's period. A search fills the table, which
 * showLoadedAccessHistoryTable copies into the grid before the colouring pass; the failure
 * checkbox only recolours. Saving and the text print use the table's saveList, while the report
 * gets the raw lines and the period.
 */
#include "ui/evaluation/AccessHistoryWindow.h"

#include "data/AccessHistoryManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/evaluation/AccessHistoryPrinterHandlerClass.h"
#include "ui/evaluation/CalendarSelectWindow.h"
#include "ui/evaluation/EvaluationGrids.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/WaitCursorClass.h"
#include "ui/main/WindowsColors.h"


namespace {

// The height and column widths the grid is laid out for.
constexpr int gridDesignHeight = 309;
// One width per column in Column order; together they make 650 of the grid's 672-pixel design
// width.
const std::vector<int> designColumnWidths = {50, 75, 65, 170, 290};

// Row backgrounds as TColor values, turned into a QColor by windowsColor when a row is coloured.
constexpr TColor failedRowColor = 0xC2B4E9;
constexpr TColor rowColor = 0xFFFFFF;

const QString nothingFound = QStringLiteral(
    "Für die ausgewählten Suchbedingungen wurden keine passenden\r\nDatensätze in der Datenbank gefunden.");

// Called first in each user handler, so every click pushes back the automatic log-off.
void reportUserActivity()
{
    UserManager->resetAutoLogOffDeadline();
}

} // namespace

TWndAccessHistory::TWndAccessHistory(QWidget* parent, const TClock& clock)
    : QDialog(parent, borderWithoutIcons), history(*AccessHistoryManager, clock)
{
    setObjectName(QStringLiteral("WndAccessHistory"));
    setWindowTitle(QStringLiteral("Anmeldehistorie"));
    setFont(formFont());
    setFixedSize(800, 384);
    createControls();
    // Must follow createControls, because setCalendar enables the date buttons created there.
    setCalendar([this](const QPoint& topLeft, TDateTime shown, TDateTime& accepted) {
        return TWndCalendarSelect::chooseDate(this, topLeft, shown, accepted);
    });
    adjustTableLayoutToDpiSetting();
}

void TWndAccessHistory::createControls()
{
    placedLabel(this, "LabPeriod", QStringLiteral("Zeitraum vom"), {8, 12, 70, 17});
    PanStartDateInfo = placedDateField(this, "PanStartDateInfo", {80, 8, 90, 21});
    BtnStartDateSelect = placedButton(this, "BtnStartDateSelect", QStringLiteral("..."), {172, 8, 24, 21});
    placedLabel(this, "LabPeriodEnd", QStringLiteral("bis zum"), {206, 12, 44, 17});
    PanEndDateInfo = placedDateField(this, "PanEndDateInfo", {252, 8, 90, 21});
    BtnEndDateSelect = placedButton(this, "BtnEndDateSelect", QStringLiteral("..."), {344, 8, 24, 21});
    BtnExecuteSearch = placedButton(this, "BtnExecuteSearch", QStringLiteral("Suchen"), {384, 6, 90, 25});
    CbShowErrors = placed(new QCheckBox(QStringLiteral("Gescheiterte Anmeldungen hervorheben"), this),
                          "CbShowErrors", {8, 40, 300, 17});

    // Starts with one row so the empty grid still shows a blank line; showLoadedAccessHistoryTable
    // keeps at least one.
    HGAccessHistoryList =
        placed(new QTableWidget(1, TAccessHistoryTable::ColumnCount, this), "HGAccessHistoryList",
               {8, 64, 672, gridDesignHeight});
    for (int column = 0; column < TAccessHistoryTable::ColumnCount; ++column)
        HGAccessHistoryList->setHorizontalHeaderItem(
            column, new QTableWidgetItem(TAccessHistoryTable::columnCaption(column)));
    setUpListGrid(HGAccessHistoryList);

    BtnSaveTableData = placedButton(this, "BtnSaveTableData", QStringLiteral("Speichern"), {692, 64, 100, 25});
    BtnPrintTableData = placedButton(this, "BtnPrintTableData", QStringLiteral("Drucken"), {692, 94, 100, 25});
    BtnPrintReport = placedButton(this, "BtnPrintReport", QStringLiteral("Protokoll"), {692, 124, 100, 25});
    BtnOnlineHelp = placedButton(this, "BtnOnlineHelp", QStringLiteral("Hilfe aufrufen"), {692, 154, 100, 25});
    BtnCloseWindow = placedButton(this, "BtnCloseWindow", QStringLiteral("Schließen"), {692, 348, 100, 25});

    // Tags 0 and 1 pick the start or end date, as BtnDateSelectClick and the period's chooseDate
    // expect.
    connect(BtnStartDateSelect, &QPushButton::clicked, this, [this] { BtnDateSelectClick(0); });
    connect(BtnEndDateSelect, &QPushButton::clicked, this, [this] { BtnDateSelectClick(1); });
    connect(BtnExecuteSearch, &QPushButton::clicked, this, &TWndAccessHistory::BtnExecuteSearchClick);
    connect(CbShowErrors, &QCheckBox::clicked, this, &TWndAccessHistory::CbShowErrorsClick);
    connect(BtnSaveTableData, &QPushButton::clicked, this, &TWndAccessHistory::BtnSaveTableDataClick);
    connect(BtnPrintTableData, &QPushButton::clicked, this, &TWndAccessHistory::BtnPrintTableDataClick);
    connect(BtnPrintReport, &QPushButton::clicked, this, &TWndAccessHistory::BtnPrintReportClick);
    connect(BtnOnlineHelp, &QPushButton::clicked, this, &TWndAccessHistory::BtnOnlineHelpClick);
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndAccessHistory::BtnCloseWindowClick);
}

int TWndAccessHistory::execute()
{
    return showModal(*this);
}

void TWndAccessHistory::setCalendar(TCalendar choice)
{
    calendar = std::move(choice);
    BtnStartDateSelect->setEnabled(bool(calendar));
    BtnEndDateSelect->setEnabled(bool(calendar));
}

void TWndAccessHistory::adjustTableLayoutToDpiSetting()
{
    scaleListGrid(HGAccessHistoryList, gridDesignHeight, designColumnWidths);
}

void TWndAccessHistory::showEvent(QShowEvent* event)
{
    // Runs on every showing, so each one starts with an empty list and disabled list commands
    // while the period from the last showing stays.
    QDialog::showEvent(event);
    FormShow();
}

void TWndAccessHistory::FormShow()
{
    clearAccessHistoryEvents();
    showPeriod();
    enableListCommands(false);
}

void TWndAccessHistory::showPeriod()
{
    const QString& format = RegistryHandler->getFormatDate();
    PanStartDateInfo->setText(formatDateTime(format, history.period().getStart()));
    PanEndDateInfo->setText(formatDateTime(format, history.period().getEnd()));
}

void TWndAccessHistory::enableListCommands(bool enabled)
{
    BtnSaveTableData->setEnabled(enabled);
    BtnPrintTableData->setEnabled(enabled);
    BtnPrintReport->setEnabled(enabled);
}

void TWndAccessHistory::BtnDateSelectClick(int tag)
{
    reportUserActivity();
    // Places the calendar under the chosen field: x is that field's x, and y is the bottom of the
    // start field (8 + 21 = 29) plus 30, both measured from the frame's top left. The start field
    // serves both buttons because the two fields share one row.
    const QPoint below = frameGeometry().topLeft() +
                         QPoint((tag == 0 ? PanStartDateInfo : PanEndDateInfo)->x(),
                                PanStartDateInfo->y() + PanStartDateInfo->height() + 30);
    // The fields are redrawn only when a date was accepted; on Cancel they keep their text.
    if (history.period().chooseDate(tag, calendar, below))
        showPeriod();
}

void TWndAccessHistory::BtnExecuteSearchClick()
{
    reportUserActivity();
    // Created before the search and alive until after the switch, so its refused() can still be
    // read for the error text.
    const TLockRefusalWatch lock(*DatabaseHandler);
    TListLoad found = TListLoad::Failed;
    {
        // Scoped so the wait cursor is gone before any message box opens.
        const TWaitCursor waiting;
        found = history.search();
    }
    switch (found) {
    case TListLoad::Rows:
        showLoadedAccessHistoryTable();
        enableListCommands(true);
        break;
    case TListLoad::NoRows:
        // An empty period also clears what the grid showed, unlike a failed query.
        clearAccessHistoryEvents();
        enableListCommands(false);
        showInformation(nothingFound);
        break;
    case TListLoad::Failed:
        // The list keeps what it showed.
        showError(databaseRefusalText(
            lock.refused(),
            {QStringLiteral("Die Anmeldehistorie kann daher im Moment nicht gelesen werden;"),
             QStringLiteral("die Tabelle zeigt weiter, was sie zuvor zeigte."),
             QStringLiteral("Bitte versuchen Sie es später erneut.")}));
        break;
    }
}

void TWndAccessHistory::showLoadedAccessHistoryTable()
{
    // Removes the old items but keeps the row count, which the next line resets; at least one row
    // stays, so an empty result shows a blank line.
    HGAccessHistoryList->clearContents();
    HGAccessHistoryList->setRowCount(std::max(history.rowCount(), 1));
    for (int row = 0; row < history.rowCount(); ++row) {
        for (int column = 0; column < TAccessHistoryTable::ColumnCount; ++column)
            HGAccessHistoryList->setItem(row, column, new QTableWidgetItem(history.cellText(row, column)));
    }
    // Recolours after filling, since the new items start without the highlight.
    HGAccessHistoryListChangeCellAttributes();
}

void TWndAccessHistory::clearAccessHistoryEvents()
{
    history.clear();
    showLoadedAccessHistoryTable();
}

void TWndAccessHistory::CbShowErrorsClick()
{
    reportUserActivity();
    HGAccessHistoryListChangeCellAttributes();
}

void TWndAccessHistory::HGAccessHistoryListChangeCellAttributes()
{
    const bool highlight = CbShowErrors->isChecked();
    // Goes over the grid's rows, not the table's: the blank row of an empty grid has no items, and
    // isFailure is false outside the loaded lines.
    for (int row = 0; row < HGAccessHistoryList->rowCount(); ++row) {
        const QColor colour = windowsColor(highlight && history.isFailure(row) ? failedRowColor : rowColor);
        for (int column = 0; column < TAccessHistoryTable::ColumnCount; ++column) {
            if (QTableWidgetItem* cell = HGAccessHistoryList->item(row, column))
                cell->setBackground(colour);
        }
    }
}

void TWndAccessHistory::BtnSaveTableDataClick()
{
    reportUserActivity();
    // The filter is set before each opening; the chosen filter index decides the format and,
    // through fileNameFor, the final name.
    saveDialog.request.filter = TTableSaveList::saveFilter;
    if (!saveDialog.execute(this))
        return;
    const TSavedListFormat format = TTableSaveList::formatOfFilter(saveDialog.filterIndex);
    const QString fileName = TTableSaveList::fileNameFor(saveDialog.fileName, format);
    // saveList builds the rows anew from the table's cells; a false result reports the file as not
    // saved.
    if (!history.saveList().saveToFile(fileName, format, ConfigurationHandler->getListSeparator()))
        showFileNotSaved(fileName);
}

void TWndAccessHistory::BtnPrintTableDataClick()
{
    reportUserActivity();
    if (!executePrintDialog(this))
        return;
    // Landscape is forced after the dialog, and the fixed-width Courier New keeps the text table's
    // columns aligned.
    printer().settings().setPageOrientation(QPageLayout::Landscape);
    printTextLines(printer(), windowTitle(), history.saveList().createFilePrintList(),
                   QFont(QStringLiteral("Courier New"), 9));
}

void TWndAccessHistory::BtnPrintReportClick()
{
    reportUserActivity();
    if (!executePrintDialog(this))
        return;
    // The report gets the raw lines, marks included, with the checkbox state and the searched
    // period, rather than the split cells.
    AccessHistoryPrinterHandler->setHighlightFailedLogons(CbShowErrors->isChecked());
    AccessHistoryPrinterHandler->setReportStartDate(history.period().getStart());
    AccessHistoryPrinterHandler->setReportEndDate(history.period().getEnd());
    AccessHistoryPrinterHandler->printAccessReport(history.lines());
}

void TWndAccessHistory::BtnOnlineHelpClick()
{
    reportUserActivity();
    showHelpTopic(QStringLiteral("QXAccessHistory.htm"));
}

void TWndAccessHistory::BtnCloseWindowClick()
{
    reportUserActivity();
    // Empties the table before closing, so the lines are not held while the dialog is hidden; the
    // period stays.
    clearAccessHistoryEvents();
    accept();
}
