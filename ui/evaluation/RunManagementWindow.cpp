/*
 * Runs the run evaluation dialog: a tab of runs and a tab of samples, each with a search period,
 * filter lists and a grid whose model reads a list held by the run management manager. A search or
 * a load for the rows of the other tab reads rows through the manager while a lock watch notes any
 * refusal by the database; the filters are then read from the controls into the list, the list
 * recomputes its shown rows, the model is told and the buttons are set again. Mouse presses on
 * either grid come in through the event filter as 1-based rows and change the list's selection.
 * The command buttons on the right act on the tab in front, and closing the dialog closes the
 * dialogs it opened and releases the manager's tables.
 */
#include "ui/evaluation/RunManagementWindow.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/evaluation/CalendarSelectWindow.h"
#include "ui/evaluation/EvaluationGrids.h"
#include "ui/evaluation/FindingsSelectorWindow.h"
#include "ui/evaluation/ReportPrinterHandlerClass.h"
#include "ui/evaluation/RunImportSelectorWindow.h"
#include "ui/evaluation/RunInformationWindow.h"
#include "ui/evaluation/RunTableExportClass.h"
#include "ui/evaluation/TableSaveListClass.h"
#include "ui/main/DatabaseRefusalTexts.h"
#include "ui/main/HelpViewerClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/WaitCursorClass.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// The height the grids are laid out for.
constexpr int gridDesignHeight = 311;

// %1 takes the code of the first error the error handler holds.
const QString queryFailedWithCode =
    QStringLiteral("Bei der Abfrage der Datenbank ist ein Fehler aufgetreten.\r\nDer Fehlercode lautet: %1");
const QString queryFailed = QStringLiteral(
    "Bei der Abfrage der Datenbank ist ein Fehler aufgetreten.\r\nEs können daher keine Datensätze "
    "angezeigt werden.");
const QString nothingFound = QStringLiteral(
    "Für die ausgewählten Suchbedingungen wurden keine passenden\r\nDatensätze in der Datenbank gefunden.");
const QString noPattern = QStringLiteral(
    "Bitte geben Sie zur Nutzung des Filters für die\r\nProbenbarcodes zunächst eine Suchmaske an.");
const QString invalidPattern = QStringLiteral(
    "Bei der Auswertung des Filters für die Probenbarcodes\r\nist ein Fehler aufgetreten. Bitte überprüfen "
    "Sie die Eingabe.");
const QString noRunsShown = QStringLiteral(
    "Es befinden sich keine Läufe in der Tabelle. Daher können\r\nkeine Probendaten geladen werden.");
const QString noBagsShown = QStringLiteral(
    "Es befinden sich keine Proben in der Tabelle. Daher können\r\nkeine Laufdaten geladen werden.");
// Two lines handed to databaseRefusalText when the database refuses while the findings dialog is
// being prepared.
const QStringList findingsSelectorHeldUp{
    QStringLiteral("Der Befunddialog kann daher im Moment nicht geöffnet werden."),
    QStringLiteral("Bitte versuchen Sie es später erneut.")};
const QString noRowForFinding = QStringLiteral(
    "Um einen Befund zuweisen zu können, wählen Sie bitte\r\nzunächst einen Datensatz aus der Tabelle aus.");

// The first column of filter lists and the second, each a caption and its list.
constexpr int firstFilterColumn = 8;
constexpr int secondFilterColumn = 280;
// A list starts one caption width to the right of its caption: in the second column the caption is
// at 280 and the list at 360, 180 wide.
constexpr int filterCaptionWidth = 80;
constexpr int filterListWidth = 180;

// The lock watch decides first: a refusal gets the refusal text; otherwise the code of a recorded
// error is shown, and without one a general message.
void reportQueryFailure(const TLockRefusalWatch<TDatabaseHandler>& lock)
{
    TProgramErrorObject error;
    if (lock.refused())
        showError(databaseRefusalText(
            true,
            {QStringLiteral("Die Suche kann daher im Moment nicht ausgeführt werden; die Tabelle"),
             QStringLiteral("zeigt weiter, was sie zuvor zeigte. Bitte versuchen Sie es später erneut.")}));
    else if (ProgramErrorHandler->getFirstError(error))
        showError(queryFailedWithCode.arg(error.code));
    else
        showError(queryFailed);
}


TFilterChoice choiceOf(const QComboBox* list)
{
    // Index 0 and an empty list (index -1) both mean no filter; any later entry filters by its
    // text.
    return list->currentIndex() > 0 ? TFilterChoice(list->currentText()) : std::nullopt;
}

// Texts the database did not give leave the list as it was.
void fillFilterList(QComboBox* list, const std::optional<QStringList>& read)
{
    // A read the database did not answer keeps the entries and the choice of the last showing.
    if (!read)
        return;
    const QStringList& texts = *read;
    // Refilling would fire currentIndexChanged, which is connected to refiltering the grid; the
    // signals stay blocked until the list is complete.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(texts);
    list->setCurrentIndex(texts.isEmpty() ? -1 : 0);
    // A list with only its first entry offers no choice and stays disabled.
    list->setEnabled(texts.size() > 1);
}

// At most one of the two instrument filters of a tab is active: choosing one puts the
// other back to "<alle>".
void keepOneDeviceFilter(const QComboBox* changed, QComboBox* other)
{
    // Only a choice past the first entry resets the partner, and only when the partner has
    // entries; its signal is blocked so that the reset does not call its own change handler, and
    // the caller refilters once.
    if (changed->currentIndex() > 0 && other->count() > 0) {
        const QSignalBlocker quiet(other);
        other->setCurrentIndex(0);
    }
}

} // namespace

TWndRunManagement::TWndRunManagement(QWidget* parent, const TClock& clock)
    : QDialog(parent, borderWithoutIcons), manager(*DatabaseHandler, clock),
      runModel(std::make_unique<TEvaluationListModel>(manager.runs())),
      bagModel(std::make_unique<TEvaluationListModel>(manager.bags()))
{
    setObjectName(QStringLiteral("WndRunManagement"));
    setWindowTitle(QStringLiteral("Laufauswertung"));
    setFont(formFont());
    setFixedSize(900, 542);

    // The tab widget leaves the right-hand strip, from x 792, free for the command buttons.
    PCtrlDatabaseTable = placed(new QTabWidget(this), "PCtrlDatabaseTable", {8, 8, 776, 526});
    PCtrlTabRunData = new QWidget;
    PCtrlTabRunData->setObjectName(QStringLiteral("PCtrlTabRunData"));
    PCtrlTabBagData = new QWidget;
    PCtrlTabBagData->setObjectName(QStringLiteral("PCtrlTabBagData"));
    PCtrlDatabaseTable->addTab(PCtrlTabRunData, QStringLiteral("Laufdaten"));
    PCtrlDatabaseTable->addTab(PCtrlTabBagData, QStringLiteral("Probendaten"));
    createRunPage();
    createBagPage();
    createCommandButtons();
    // Filled only after both pages exist, because it copies the grid pointers that createGrid has
    // just set; the lists and models come from members built in the initializer list.
    tabs = {
        {{&manager.runs(), runModel.get(), HGRunDataList}, {&manager.bags(), bagModel.get(), HGBagDataList}}};
    connect(PCtrlDatabaseTable, &QTabWidget::currentChanged, this,
            &TWndRunManagement::PCtrlDatabaseTableChange);
    // Set after the pages so that the four date buttons it enables exist; the lambda returns
    // whether chooseDate accepted a date.
    setCalendar([this](const QPoint& topLeft, TDateTime shown, TDateTime& accepted) {
        return TWndCalendarSelect::chooseDate(this, topLeft, shown, accepted);
    });
    connectListCommands();
    // Runs after tabs is filled, since it goes through tabs to find each grid.
    adjustTableLayoutToDpiSetting();
}

void TWndRunManagement::createPeriodFields(QWidget* page, QLabel*& start, QPushButton*& startButton,
                                           QLabel*& end, QPushButton*& endButton, QPushButton*& search)
{
    // One function builds both pages; which page it is decides whether the object names end in 1
    // or 2.
    const bool runs = page == PCtrlTabRunData;
    placedLabel(page, runs ? "LabRunPeriod" : "LabBagPeriod", QStringLiteral("Zeitraum vom"),
                {8, 12, 70, 17});
    start = placedDateField(page, runs ? "PanStartDateInfo1" : "PanStartDateInfo2", {80, 8, 90, 21});
    startButton = placedButton(page, runs ? "BtnStartDateSelect1" : "BtnStartDateSelect2",
                               QStringLiteral("..."), {172, 8, 24, 21});
    placedLabel(page, runs ? "LabRunPeriodEnd" : "LabBagPeriodEnd", QStringLiteral("bis zum"),
                {206, 12, 44, 17});
    end = placedDateField(page, runs ? "PanEndDateInfo1" : "PanEndDateInfo2", {252, 8, 90, 21});
    endButton = placedButton(page, runs ? "BtnEndDateSelect1" : "BtnEndDateSelect2", QStringLiteral("..."),
                             {344, 8, 24, 21});
    search = placedButton(page, runs ? "BtnExecuteSearch1" : "BtnExecuteSearch2", QStringLiteral("Suchen"),
                          {384, 6, 90, 25});
    // The lambdas capture the field pointers as plain values, read after the fields have been
    // placed.
    QLabel* startField = start;
    QLabel* endField = end;
    // Tag 0 selects the start of the period, tag 1 its end.
    connect(startButton, &QPushButton::clicked, this,
            [this, startField] { BtnDateSelectClick(0, startField); });
    connect(endButton, &QPushButton::clicked, this, [this, endField] { BtnDateSelectClick(1, endField); });
    connect(search, &QPushButton::clicked, this, &TWndRunManagement::BtnExecuteSearchClick);
}

QComboBox* TWndRunManagement::createFilterList(QWidget* page, const char* name, const QString& caption,
                                               const QPoint& at)
{
    // The caption has no object name and sits 4 pixels lower than its list.
    placedLabel(page, "", caption, {at.x(), at.y() + 4, filterCaptionWidth, 17});
    auto* list =
        placed(new QComboBox(page), name, {at.x() + filterCaptionWidth, at.y(), filterListWidth, 21});
    // Disabled until fillFilterList gives it more than one entry.
    list->setEnabled(false);
    return list;
}

QTableView* TWndRunManagement::createGrid(QWidget* page, const char* name, TEvaluationListModel* model)
{
    // Placed at the design height; adjustTableLayoutToDpiSetting scales it later.
    auto* grid = placed(new QTableView(page), name, {8, 144, 756, gridDesignHeight});
    grid->setModel(model);
    setUpListGrid(grid);
    // Mouse presses on the cells reach eventFilter through the viewport, where row selection is
    // worked out.
    grid->viewport()->installEventFilter(this);
    return grid;
}

void TWndRunManagement::createRunPage()
{
    QWidget* page = PCtrlTabRunData;
    createPeriodFields(page, PanStartDateInfo1, BtnStartDateSelect1, PanEndDateInfo1, BtnEndDateSelect1,
                       BtnExecuteSearch1);
    CbRunSerialNumber =
        createFilterList(page, "CbRunSerialNumber", QStringLiteral("Seriennummer"), {firstFilterColumn, 40});
    CbRunDescription =
        createFilterList(page, "CbRunDescription", QStringLiteral("Bezeichnung"), {secondFilterColumn, 40});
    CbRunProductName =
        createFilterList(page, "CbRunProductName", QStringLiteral("Programm"), {firstFilterColumn, 66});
    CbRunUserName =
        createFilterList(page, "CbRunUserName", QStringLiteral("Anwender"), {secondFilterColumn, 66});
    CbRunResultCode =
        createFilterList(page, "CbRunResultCode", QStringLiteral("Befundcode"), {firstFilterColumn, 92});
    CbPendingLogFile = placed(new QCheckBox(QStringLiteral("Kein Laufprotokoll erstellt"), page),
                              "CbPendingLogFile", {8, 120, 190, 17});
    CbPendingExportFile =
        placed(new QCheckBox(QStringLiteral("Laufdaten noch nicht in Exportdatei geschrieben"), page),
               "CbPendingExportFile", {200, 120, 300, 17});
    CbCentrifugeError = placed(new QCheckBox(QStringLiteral("Mit Zentrifugenfehlern"), page),
                               "CbCentrifugeError", {510, 120, 190, 17});
    HGRunDataList = createGrid(page, "HGRunDataList", runModel.get());
    BtnLoadBagsForSelected = placedButton(page, "BtnLoadBagsForSelected",
                                          QStringLiteral("Verarbeitete Proben laden"), {8, 464, 180, 25});

    // The two instrument filters go through CbRunDeviceFilterChange so that only one of them is
    // active at a time.
    for (QComboBox* device : {CbRunSerialNumber, CbRunDescription})
        connect(device, &QComboBox::currentIndexChanged, this,
                [this, device] { CbRunDeviceFilterChange(device); });
    // The other lists and the three check boxes reapply the filters to the rows already loaded,
    // without a new search.
    for (QComboBox* list : {CbRunUserName, CbRunProductName, CbRunResultCode})
        connect(list, &QComboBox::currentIndexChanged, this, &TWndRunManagement::RunDataFilterChange);
    for (QCheckBox* box : {CbPendingLogFile, CbPendingExportFile, CbCentrifugeError})
        connect(box, &QCheckBox::toggled, this, &TWndRunManagement::RunDataFilterChange);
    connect(BtnLoadBagsForSelected, &QPushButton::clicked, this,
            &TWndRunManagement::BtnLoadBagsForSelectedClick);
}

void TWndRunManagement::createBagPage()
{
    QWidget* page = PCtrlTabBagData;
    createPeriodFields(page, PanStartDateInfo2, BtnStartDateSelect2, PanEndDateInfo2, BtnEndDateSelect2,
                       BtnExecuteSearch2);
    // The bag tab has a barcode field for the search itself, read by searchBags, and no user name
    // filter.
    placedLabel(page, "LabBagSearchBarcode", QStringLiteral("Barcode"), {firstFilterColumn, 44, 80, 17});
    EdBagSearchBarcode = placed(new QLineEdit(page), "EdBagSearchBarcode",
                                {firstFilterColumn + filterCaptionWidth, 40, 180, 21});
    CbBagSerialNumber =
        createFilterList(page, "CbBagSerialNumber", QStringLiteral("Seriennummer"), {secondFilterColumn, 40});
    CbBagDescription =
        createFilterList(page, "CbBagDescription", QStringLiteral("Bezeichnung"), {firstFilterColumn, 66});
    CbBagProductName =
        createFilterList(page, "CbBagProductName", QStringLiteral("Programm"), {secondFilterColumn, 66});
    CbBagResultCode =
        createFilterList(page, "CbBagResultCode", QStringLiteral("Befundcode"), {firstFilterColumn, 92});
    placedLabel(page, "LabBagRegEx", QStringLiteral("Suchmaske"), {secondFilterColumn, 96, 80, 17});
    EdBagRegEx =
        placed(new QLineEdit(page), "EdBagRegEx", {secondFilterColumn + filterCaptionWidth, 92, 130, 21});
    BtnBagFilter = placedButton(page, "BtnBagFilter", QStringLiteral("Filter"),
                                {secondFilterColumn + filterCaptionWidth + 134, 92, 46, 21});
    // Its checked state is set from the manager after each click, in BtnBagFilterClick.
    BtnBagFilter->setCheckable(true);
    HGBagDataList = createGrid(page, "HGBagDataList", bagModel.get());
    BtnLoadRunsForSelected = placedButton(page, "BtnLoadRunsForSelected",
                                          QStringLiteral("Zugehörige Läufe laden"), {8, 464, 180, 25});

    // Same pairing of the two instrument filters as on the run tab.
    for (QComboBox* device : {CbBagSerialNumber, CbBagDescription})
        connect(device, &QComboBox::currentIndexChanged, this,
                [this, device] { CbBagDeviceFilterChange(device); });
    for (QComboBox* list : {CbBagProductName, CbBagResultCode})
        connect(list, &QComboBox::currentIndexChanged, this, &TWndRunManagement::BagDataFilterChange);
    connect(BtnBagFilter, &QPushButton::clicked, this, &TWndRunManagement::BtnBagFilterClick);
    connect(BtnLoadRunsForSelected, &QPushButton::clicked, this,
            &TWndRunManagement::BtnLoadRunsForSelectedClick);
}

void TWndRunManagement::createCommandButtons()
{
    struct TCommand
    {
        // A reference to the member pointer, so that the loop below assigns the member itself.
        QPushButton*& button;
        const char* name;
        const char16_t* caption;
    };
    const TCommand commands[] = {
        {BtnRunReportImport, "BtnRunReportImport", u"Importieren"},
        {BtnBagsDataExport, "BtnBagsDataExport", u"Exportieren"},
        {BtnShowProblems, "BtnShowProblems", u"Information"},
        {BtnPrintReport, "BtnPrintReport", u"Protokoll"},
        {BtnAddResultCode, "BtnAddResultCode", u"Befund"},
        {BtnSaveTableData, "BtnSaveTableData", u"Speichern"},
        {BtnPrintTableData, "BtnPrintTableData", u"Drucken"},
        {BtnOnlineHelp, "BtnOnlineHelp", u"Hilfe aufrufen"},
    };
    // The eight buttons stand 30 pixels apart, from 30 down to 240.
    int top = 30;
    for (const TCommand& command : commands) {
        command.button =
            placedButton(this, command.name, QString::fromUtf16(command.caption), {792, top, 100, 25});
        // The button rules enable them once the window is shown.
        command.button->setEnabled(false);
        top += 30;
    }
    // Help is the only command that needs no rows.
    BtnOnlineHelp->setEnabled(true);
    BtnCloseWindow = placedButton(this, "BtnCloseWindow", QStringLiteral("Schließen"), {792, 506, 100, 25});
    // The five list commands are connected in connectListCommands.
    connect(BtnRunReportImport, &QPushButton::clicked, this, &TWndRunManagement::BtnRunReportImportClick);
    connect(BtnBagsDataExport, &QPushButton::clicked, this, &TWndRunManagement::BtnBagsDataExportClick);
    connect(BtnOnlineHelp, &QPushButton::clicked, this, &TWndRunManagement::BtnOnlineHelpClick);
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndRunManagement::BtnCloseWindowClick);
}

int TWndRunManagement::execute()
{
    return showModal(*this);
}

void TWndRunManagement::setCalendar(TCalendar choice)
{
    calendar = std::move(choice);
    // The date buttons are enabled only while a calendar function is set; an empty function
    // disables them.
    for (QPushButton* button :
         {BtnStartDateSelect1, BtnEndDateSelect1, BtnStartDateSelect2, BtnEndDateSelect2})
        button->setEnabled(bool(calendar));
}

void TWndRunManagement::setFindingsRelease(TWndPassword& password,
                                           std::function<void(qint32 event)> reportAccessError)
{
    // Kept as a pointer without ownership; while it is null the findings button stays disabled and
    // its click does nothing.
    findingsPassword = &password;
    reportUserAccessError = std::move(reportAccessError);
    // Updated at once so that the findings button can follow the new state.
    updateButtonSettings(activeTab());
}

void TWndRunManagement::adjustTableLayoutToDpiSetting()
{
    for (const TTabList& tab : tabs) {
        std::vector<int> widths;
        // Each column's design width goes to scaleListGrid with the grid's design height.
        for (int column = 0; column < tab.list->columnCount(); ++column)
            widths.push_back(tab.list->columnDesignWidth(column));
        scaleListGrid(tab.grid, gridDesignHeight, widths);
    }
}

void TWndRunManagement::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The content is set up at every showing, after the base class has handled the event.
    FormShow();
}

void TWndRunManagement::FormShow()
{
    // Both lists start empty at each showing; rows appear only after a search.
    showEmptyDataTable(BagsTab);
    showEmptyDataTable(RunsTab);
    // Where the last showing left a grid scrolled, its first columns (ID, date) would be out
    // of sight.
    for (const TTabList& tab : tabs)
        tab.grid->horizontalScrollBar()->setValue(0);
    initializeFilterLists();
    // Set before any search, so that the run list's date and time texts follow the current
    // registry formats.
    manager.runs().setDateTimeFormats(RegistryHandler->getFormatDate(), RegistryHandler->getFormatTime());
    showPeriod();
    PCtrlDatabaseTable->setCurrentWidget(PCtrlTabRunData);
    // setCurrentWidget emits no change when the run tab is already in front, so both button sets
    // are updated here directly.
    updateRunButtonSettings();
    updateBagButtonSettings();
}

// A window opened from here closes with it: after an automatic log-off nothing of run
// management may stay open.
void TWndRunManagement::done(int result)
{
    // Only direct children are closed, which are the dialogs created with this window as parent.
    for (QDialog* opened : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (opened->isVisible())
            opened->reject();
    }
    // Tables are released before the base class ends the dialog.
    FormClose();
    QDialog::done(result);
}

void TWndRunManagement::FormClose()
{
    manager.releaseTables();
    // The models are told after the release so that the grids show the lists' new state.
    runModel->rowsChanged();
    bagModel->rowsChanged();
}

// The lists are read anew at every showing; the window opens at once also while another
// program's lock refuses them, with the lists of its last showing.
void TWndRunManagement::initializeFilterLists()
{
    // A wait of 0 means a lock held by another program fails the reads at once instead of holding
    // up the opening.
    const TLockWaitScope noWait(*DatabaseHandler, 0);
    // Lists used on both tabs are read once and given to each tab.
    const auto serialNumbers = manager.filterList(TFilterTextColumn::InstrumentSerialNumber);
    const auto descriptions = manager.filterList(TFilterTextColumn::InstrumentDescription);
    const auto productNames = manager.filterList(TFilterTextColumn::ProductScreenName);
    fillFilterList(CbRunSerialNumber, serialNumbers);
    fillFilterList(CbBagSerialNumber, serialNumbers);
    fillFilterList(CbRunDescription, descriptions);
    fillFilterList(CbBagDescription, descriptions);
    fillFilterList(CbRunUserName, manager.filterList(TFilterTextColumn::UserName));
    fillFilterList(CbRunProductName, productNames);
    fillFilterList(CbBagProductName, productNames);
    fillFilterList(CbRunResultCode, manager.filterList(TFilterTextColumn::RunResultBarcode));
    fillFilterList(CbBagResultCode, manager.filterList(TFilterTextColumn::BagResultBarcode));
}

void TWndRunManagement::showPeriod()
{
    // The period fields show only the date, not the time.
    const QString& format = RegistryHandler->getFormatDate();
    const QString start = formatDateTime(format, manager.getSearchStart());
    const QString end = formatDateTime(format, manager.getSearchEnd());
    PanStartDateInfo1->setText(start);
    PanStartDateInfo2->setText(start);
    PanEndDateInfo1->setText(end);
    PanEndDateInfo2->setText(end);
}

void TWndRunManagement::BtnDateSelectClick(int tag, QLabel* dateField)
{
    const QPoint below =
        frameGeometry().topLeft() + dateField->mapTo(this, QPoint(0, dateField->height() + 30));
    // The fields change only when chooseDate reports a new date.
    if (manager.searchPeriod().chooseDate(tag, calendar, below))
        showPeriod();
}

void TWndRunManagement::BtnExecuteSearchClick()
{
    // Each user action here puts off the automatic log-off.
    UserManager->resetAutoLogOffDeadline();
    // The search runs for the tab in front; the bag search also takes the barcode field.
    if (PCtrlDatabaseTable->currentWidget() == PCtrlTabRunData)
        showLoadedRows(RunsTab, [this] { return manager.searchRuns(); });
    else
        showLoadedRows(BagsTab, [this] { return manager.searchBags(EdBagSearchBarcode->text()); });
}

void TWndRunManagement::BtnLoadBagsForSelectedClick()
{
    loadForRowsOfTab(RunsTab, noRunsShown, [this] { return manager.loadBagsOfRunsOfTab(); });
}

void TWndRunManagement::BtnLoadRunsForSelectedClick()
{
    loadForRowsOfTab(BagsTab, noBagsShown, [this] { return manager.loadRunsOfBagsOfTab(); });
}

void TWndRunManagement::loadForRowsOfTab(TTab from, const QString& noRowsShown,
                                         const std::function<TListLoad()>& load)
{
    UserManager->resetAutoLogOffDeadline();
    // With no rows shown there is nothing to load for, so no query is made.
    if (tabs[from].list->getShownCount() == 0) {
        showError(noRowsShown);
        return;
    }
    // The loaded rows go to the other tab, which comes to the front only when showLoadedRows
    // reports success.
    const TTab other = from == RunsTab ? BagsTab : RunsTab;
    if (showLoadedRows(other, load))
        PCtrlDatabaseTable->setCurrentWidget(other == RunsTab ? PCtrlTabRunData : PCtrlTabBagData);
}

bool TWndRunManagement::showLoadedRows(TTab tab, const std::function<TListLoad()>& load)
{
    // Created before the load so that it records a refusal during it; the wait cursor ends with
    // the inner block, before any message box.
    const TLockRefusalWatch lock(*DatabaseHandler);
    TListLoad loaded = TListLoad::Failed;
    {
        const TWaitCursor waiting;
        loaded = load();
    }
    // A query the database refused changed nothing of what the list shows.
    if (loaded == TListLoad::Failed) {
        reportQueryFailure(lock);
        return false;
    }
    // No rows: the table is emptied and its buttons updated, and false keeps the other tab from
    // coming to the front.
    if (loaded == TListLoad::NoRows) {
        showEmptyDataTable(tab);
        updateButtonSettings(tab);
        showInformation(nothingFound);
        return false;
    }
    updateDataTableView(tab, true);
    // Rows were loaded but the filters can hide all of them; the message then comes, but the load
    // still counts as done.
    if (tabs[tab].list->getShownCount() == 0)
        showInformation(nothingFound);
    return true;
}

void TWndRunManagement::updateDataTableView(TTab tab, bool afterLoad)
{
    TEvaluationList& list = *tabs[tab].list;
    // Before the first search there is nothing to filter, so filter changes are ignored.
    if (!list.isLoaded())
        return;
    if (tab == RunsTab)
        readRunFilters();
    else
        readBagFilters();
    list.updateDataTableView();
    tabs[tab].model->rowsChanged();
    updateButtonSettings(tab);
    // After a load showLoadedRows gives its own message, so afterLoad suppresses a second one.
    if (!afterLoad && list.getShownCount() == 0)
        showInformation(nothingFound);
}

void TWndRunManagement::showEmptyDataTable(TTab tab)
{
    tabs[tab].list->showEmptyDataTable();
    tabs[tab].model->rowsChanged();
}

void TWndRunManagement::readRunFilters()
{
    TRunDataFilters& filters = manager.runs().filters;
    filters.serialNumber = choiceOf(CbRunSerialNumber);
    filters.description = choiceOf(CbRunDescription);
    filters.userName = choiceOf(CbRunUserName);
    filters.productName = choiceOf(CbRunProductName);
    filters.resultCode = choiceOf(CbRunResultCode);
    filters.pendingLogFile = CbPendingLogFile->isChecked();
    filters.pendingExportFile = CbPendingExportFile->isChecked();
    filters.centrifugeError = CbCentrifugeError->isChecked();
}

void TWndRunManagement::readBagFilters()
{
    TBagDataFilters& filters = manager.bags().filters;
    filters.serialNumber = choiceOf(CbBagSerialNumber);
    filters.description = choiceOf(CbBagDescription);
    filters.productName = choiceOf(CbBagProductName);
    filters.resultCode = choiceOf(CbBagResultCode);
}

void TWndRunManagement::CbRunDeviceFilterChange(QComboBox* changed)
{
    // The partner of the changed list is the other instrument filter of the same tab.
    keepOneDeviceFilter(changed, changed == CbRunSerialNumber ? CbRunDescription : CbRunSerialNumber);
    RunDataFilterChange();
}

void TWndRunManagement::CbBagDeviceFilterChange(QComboBox* changed)
{
    keepOneDeviceFilter(changed, changed == CbBagSerialNumber ? CbBagDescription : CbBagSerialNumber);
    BagDataFilterChange();
}

void TWndRunManagement::RunDataFilterChange()
{
    updateDataTableView(RunsTab, false);
}

void TWndRunManagement::BagDataFilterChange()
{
    updateDataTableView(BagsTab, false);
}

void TWndRunManagement::BtnBagFilterClick()
{
    // A missing or invalid pattern is reported and nothing is refiltered; any other result
    // reapplies the bag filters.
    switch (manager.bags().toggleBarcodeFilter(EdBagRegEx->text())) {
    case TPatternFilterChange::NoPattern:
        showError(noPattern);
        break;
    case TPatternFilterChange::InvalidPattern:
        showError(invalidPattern);
        break;
    default:
        BagDataFilterChange();
    }
    // The button and the field follow the manager's state in every case, so a refused toggle
    // leaves both as they were; the pattern field is locked while the filter is on.
    const bool on = manager.bags().isBarcodeFilterOn();
    BtnBagFilter->setChecked(on);
    EdBagRegEx->setEnabled(!on);
}

// The run list is not reloaded: imported runs show at the next search.
void TWndRunManagement::BtnRunReportImportClick()
{
    UserManager->resetAutoLogOffDeadline();
    TWndRunImportSelector selector(this);
    selector.execute();
}

bool TWndRunManagement::isExportFileConfigured()
{
    return ConfigurationHandler->getConfiguration().exportFileConfig.createFile;
}

// The pending flags changed, so the period is searched again, whatever list was shown.
void TWndRunManagement::BtnBagsDataExportClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Without a configured export file nothing happens; the button is then disabled anyway.
    if (!isExportFileConfigured())
        return;
    TRunDataList& runs = manager.runs();
    const TRunExportOutcome outcome = TRunTableExport(*RunManager, *AsciiExportHandler)
                                          .exportRuns(runs.idsOfTab(), runs.selection().isSingleSelection());
    // Status 0 is shown as information, any other as an error, with the same outcome text.
    if (outcome.status == 0)
        showInformation(TRunTableExport::outcomeMessage(outcome));
    else
        showError(TRunTableExport::outcomeMessage(outcome));
    showLoadedRows(RunsTab, [this] { return manager.searchRuns(); });
}

void TWndRunManagement::BtnCloseWindowClick()
{
    UserManager->resetAutoLogOffDeadline();
    accept();
}

void TWndRunManagement::PCtrlDatabaseTableChange()
{
    updateButtonSettings(PCtrlDatabaseTable->currentWidget() == PCtrlTabRunData ? RunsTab : BagsTab);
}

bool TWndRunManagement::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse presses on a grid's viewport matter; every event then goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress) {
        for (const TTab tab : {RunsTab, BagsTab}) {
            QTableView* grid = tabs[tab].grid;
            if (watched != grid->viewport())
                continue;
            const auto* press = static_cast<QMouseEvent*>(event);
            // The view's 0-based row becomes the list's 1-based row; a press outside the cells
            // selects nothing.
            const QModelIndex cell = grid->indexAt(press->position().toPoint());
            if (!cell.isValid())
                continue;
            if (tab == RunsTab)
                HGRunDataListSelectCell(cell.row() + 1, press->modifiers());
            else
                HGBagDataListSelectCell(cell.row() + 1, press->modifiers());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TWndRunManagement::HGRunDataListSelectCell(int row, Qt::KeyboardModifiers keys)
{
    selectCell(RunsTab, row, keys);
}

void TWndRunManagement::HGBagDataListSelectCell(int row, Qt::KeyboardModifiers keys)
{
    selectCell(BagsTab, row, keys);
}

void TWndRunManagement::selectCell(TTab tab, int row, Qt::KeyboardModifiers keys)
{
    TEvaluationList& list = *tabs[tab].list;
    // Rows outside 1 to the shown count are ignored.
    if (row < 1 || row > list.getShownCount())
        return;
    // Shift extends a range, Ctrl toggles one row, otherwise only the clicked row is selected;
    // Shift wins when both are held.
    if (keys & Qt::ShiftModifier)
        list.selection().selectRange(row);
    else if (keys & Qt::ControlModifier)
        list.selection().toggleRow(row);
    else
        list.selection().selectSingleRow(row);
    updateButtonSettings(tab);
    // The model is told after the selection so that the grid repaints the marked rows.
    tabs[tab].model->selectionChanged();
}

void TWndRunManagement::updateButtonSettings(TTab tab)
{
    if (tab == RunsTab)
        updateRunButtonSettings();
    else
        updateBagButtonSettings();
}

// The command buttons serve both tabs and follow the one in front.
void TWndRunManagement::updateRunButtonSettings()
{
    // The load button belongs to its page and follows the shown rows even when the page is behind;
    // the shared buttons change only for the tab in front.
    const bool shown = manager.runs().getShownCount() > 0;
    BtnLoadBagsForSelected->setEnabled(shown);
    if (PCtrlDatabaseTable->currentWidget() != PCtrlTabRunData)
        return;
    BtnRunReportImport->setEnabled(true);
    BtnBagsDataExport->setEnabled(shown && isExportFileConfigured());
    updateListCommandButtons(RunsTab);
}

void TWndRunManagement::updateBagButtonSettings()
{
    BtnLoadRunsForSelected->setEnabled(manager.bags().getShownCount() > 0);
    if (PCtrlDatabaseTable->currentWidget() != PCtrlTabBagData)
        return;
    // Import and export serve runs only and are disabled while the samples tab is in front.
    BtnRunReportImport->setEnabled(false);
    BtnBagsDataExport->setEnabled(false);
    updateListCommandButtons(BagsTab);
}

TWndRunManagement::TTab TWndRunManagement::activeTab() const
{
    return PCtrlDatabaseTable->currentWidget() == PCtrlTabRunData ? RunsTab : BagsTab;
}

// The commands on the rows of the active tab: "Information", "Protokoll", "Befund",
// "Speichern" and "Drucken".
void TWndRunManagement::connectListCommands()
{
    connect(BtnShowProblems, &QPushButton::clicked, this, &TWndRunManagement::BtnShowProblemsClick);
    connect(BtnPrintReport, &QPushButton::clicked, this, &TWndRunManagement::BtnPrintReportClick);
    connect(BtnAddResultCode, &QPushButton::clicked, this, &TWndRunManagement::BtnAddResultCodeClick);
    connect(BtnSaveTableData, &QPushButton::clicked, this, &TWndRunManagement::BtnSaveTableDataClick);
    connect(BtnPrintTableData, &QPushButton::clicked, this, &TWndRunManagement::BtnPrintTableDataClick);
    // The save dialog's filter is set once for all saves.
    saveDialog.request.filter = TTableSaveList::saveFilter;
}

void TWndRunManagement::updateListCommandButtons(TTab tab)
{
    const TEvaluationList& list = *tabs[tab].list;
    const bool rowsShown = list.getShownCount() > 0;
    BtnSaveTableData->setEnabled(rowsShown);
    BtnPrintTableData->setEnabled(rowsShown);
    // Information needs the run tab and exactly one selected row; the report needs the run tab and
    // some shown rows.
    BtnShowProblems->setEnabled(tab == RunsTab && rowsShown && list.selection().isSingleSelection());
    BtnPrintReport->setEnabled(tab == RunsTab && rowsShown);
    // Befund needs shown rows, a findings password set by setFindingsRelease and the user's
    // findings right.
    BtnAddResultCode->setEnabled(rowsShown && findingsPassword &&
                                 UserManager->hasRight(TWndFindingsSelector::findingsRight));
}

void TWndRunManagement::BtnShowProblemsClick()
{
    UserManager->resetAutoLogOffDeadline();
    const TEvaluationList& runs = manager.runs();
    // The button's conditions are checked again.
    if (activeTab() != RunsTab || !runs.selection().isSingleSelection())
        return;
    TWndRunInformation information(this, *RunManager);
    // The id of the only selected row opens the window; execute blocks until it closes.
    information.prepareWindowContent(runs.getRowId(runs.selection().getRow(0)));
    information.execute();
}

void TWndRunManagement::BtnSaveTableDataClick()
{
    UserManager->resetAutoLogOffDeadline();
    TEvaluationList& list = *tabs[activeTab()].list;
    const std::vector<int> rows = list.rowsOfTab();
    // The side tables are read first, and the save dialog opens only when that read succeeds.
    if (!readRowsToHandOut(list, rows, QStringLiteral("gespeichert")) || !saveDialog.execute(this))
        return;
    const TSavedListFormat format = TTableSaveList::formatOfFilter(saveDialog.filterIndex);
    const QString fileName = TTableSaveList::fileNameFor(saveDialog.fileName, format);
    // The separator comes from the configuration; a failed write names the file in the message.
    if (!list.saveList(rows).saveToFile(fileName, format, ConfigurationHandler->getListSeparator()))
        showFileNotSaved(fileName);
}

void TWndRunManagement::BtnPrintTableDataClick()
{
    UserManager->resetAutoLogOffDeadline();
    TEvaluationList& list = *tabs[activeTab()].list;
    const std::vector<int> rows = list.rowsOfTab();
    if (!readRowsToHandOut(list, rows, QStringLiteral("gedruckt")) || !executePrintDialog(this))
        return;
    const QStringList lines = list.saveList(rows).createFilePrintList();
    printer().settings().setPageOrientation(QPageLayout::Landscape);
    // A fixed-pitch font keeps text padded to equal character counts in line.
    printTextLines(printer(), windowTitle(), lines, QFont(QStringLiteral("Courier New"), 9));
}

// A saved or printed list is read whole before the person is asked where it goes: a cell
// that says only that the database did not answer its read must not leave the program
// unremarked.
bool TWndRunManagement::readRowsToHandOut(TEvaluationList& list, const std::vector<int>& rows,
                                          const QString& handedOut)
{
    const TLockRefusalWatch lock(*DatabaseHandler);
    {
        const TWaitCursor waiting;
        // Success returns while the wait cursor is still up; its scope ends with the return.
        if (list.readSideTablesOfRows(rows))
            return true;
    }
    // handedOut completes the sentence, as "gespeichert" or "gedruckt".
    showError(databaseRefusalText(
        lock.refused(), {QStringLiteral("Die Fehler und Zweitbefunde der Tabelle können daher im Moment nicht"),
               QStringLiteral("gelesen werden; die Tabelle wurde nicht %1. Bitte versuchen Sie es").arg(handedOut),
               QStringLiteral("später erneut.")}));
    return false;
}

void TWndRunManagement::BtnPrintReportClick()
{
    UserManager->resetAutoLogOffDeadline();
    if (activeTab() != RunsTab || manager.runs().getShownCount() == 0 || !executePrintDialog(this))
        return;
    // One report for each id of the run tab's rows.
    ReportPrinterHandler->printRunReports(manager.runs().idsOfTab());
}

// Only the findings of the rows handed over changed, so only their side texts are read
// again; the rows, their order and the selection stay.
void TWndRunManagement::BtnAddResultCodeClick()
{
    UserManager->resetAutoLogOffDeadline();
    const TTab tab = activeTab();
    TEvaluationList& list = *tabs[tab].list;
    const TIdList ids = list.idsOfTab();
    if (ids.empty()) {
        showError(noRowForFinding);
        return;
    }
    // Without a findings password the click does nothing and no message is shown.
    if (!findingsPassword)
        return;
    TWndFindingsSelector selector(this, *findingsPassword, reportUserAccessError);
    // The watch starts before the selector reads its data, so that a refusal during that read is
    // noticed.
    const TLockRefusalWatch lock(*DatabaseHandler);
    const int prepared = selector.initializeFindingsSelector(
        tab == RunsTab ? TFindingsSelectorManager::runFindings : TFindingsSelectorManager::bagFindings, ids);
    if (prepared != TFindingsSelectorManager::prepared) {
        // A refusal gets the database text; other failures get the manager's text for runs or
        // samples.
        showError(lock.refused() ? databaseRefusalText(true, findingsSelectorHeldUp)
                                 : TFindingsSelectorManager::refusalText(prepared, tab == RunsTab));
        return;
    }
    // Only an accepted selector changed findings; a cancelled one leaves the list as it is.
    if (selector.execute() != QDialog::Accepted)
        return;
    list.readSideTablesAgain(ids);
    tabs[tab].model->textsChanged();
}

void TWndRunManagement::BtnOnlineHelpClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Each tab has its own help topic.
    showHelpTopic(activeTab() == RunsTab ? QStringLiteral("QXDataEvaluationRunData.htm")
                                         : QStringLiteral("QXDataEvaluationSampleData.htm"));
}
