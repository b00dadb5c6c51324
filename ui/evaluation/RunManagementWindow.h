#pragma once

#include "platform/Clock.h"
#include "ui/evaluation/EvaluationListModelClass.h"
#include "ui/evaluation/RunSearchManagerClass.h"
#include "ui/main/FileDialogsClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TWndPassword;

// "Laufauswertung": stored runs and their bags, found by period, by bag barcode or from the
// other list, filtered without a new query, and chosen row by row.  It is created once at
// program start (the period it starts with is that moment) and shown modally by the main
// window.
class TWndRunManagement : public QDialog
{
    Q_OBJECT

public:
    // The calendar window, unless another is set; without one the date buttons are disabled.
    using TCalendar = TPeriodCalendar;

    explicit TWndRunManagement(QWidget* parent = nullptr, const TClock& clock = systemClock());

    // Shows the window modally (the main window's "Zentrifugationsdaten"); OK after
    // "Schließen".
    int execute();
    void setCalendar(TCalendar calendar);
    // The main window's password dialog and report of a failed credential check, which the
    // findings selector asks the findings release with; without them "Befund" stays
    // disabled.
    void setFindingsRelease(TWndPassword& password, std::function<void(qint32 event)> reportUserAccessError);

    TRunSearchManager& searchManager() { return manager; }

    void FormShow();
    void FormClose();
    void adjustTableLayoutToDpiSetting();
    // Tag 0: start, 1: end; the date field the calendar opens below.
    void BtnDateSelectClick(int tag, QLabel* dateField);
    void BtnExecuteSearchClick();
    void BtnLoadBagsForSelectedClick();
    void BtnLoadRunsForSelectedClick();
    void BtnBagFilterClick();
    void BtnRunReportImportClick();
    void BtnBagsDataExportClick();
    void BtnCloseWindowClick();
    // "Information": the run information window of the one selected run.
    void BtnShowProblemsClick();
    // "Speichern" and "Drucken": the rows of the active tab as a file or a printed table.
    void BtnSaveTableDataClick();
    void BtnPrintTableDataClick();
    // "Protokoll": the report of every run of the runs tab's rows.
    void BtnPrintReportClick();
    // "Befund": one finding for the runs or bags of the active tab's rows.
    void BtnAddResultCodeClick();
    void BtnOnlineHelpClick();
    void CbRunDeviceFilterChange(QComboBox* changed);
    void CbBagDeviceFilterChange(QComboBox* changed);
    void RunDataFilterChange();
    void BagDataFilterChange();
    void PCtrlDatabaseTableChange();
    // A click on a grid row (1 = first data row) with the keys held at that moment.
    void HGRunDataListSelectCell(int row, Qt::KeyboardModifiers keys);
    void HGBagDataListSelectCell(int row, Qt::KeyboardModifiers keys);
    void updateRunButtonSettings();
    void updateBagButtonSettings();

    QTabWidget* PCtrlDatabaseTable;
    QWidget* PCtrlTabRunData;
    QWidget* PCtrlTabBagData;
    QTableView* HGRunDataList;
    QTableView* HGBagDataList;
    QLabel* PanStartDateInfo1;
    QLabel* PanEndDateInfo1;
    QLabel* PanStartDateInfo2;
    QLabel* PanEndDateInfo2;
    QPushButton* BtnStartDateSelect1;
    QPushButton* BtnEndDateSelect1;
    QPushButton* BtnStartDateSelect2;
    QPushButton* BtnEndDateSelect2;
    QPushButton* BtnExecuteSearch1;
    QPushButton* BtnExecuteSearch2;
    QComboBox* CbRunSerialNumber;
    QComboBox* CbRunDescription;
    QComboBox* CbRunUserName;
    QComboBox* CbRunProductName;
    QComboBox* CbRunResultCode;
    QCheckBox* CbPendingLogFile;
    QCheckBox* CbPendingExportFile;
    QCheckBox* CbCentrifugeError;
    QComboBox* CbBagSerialNumber;
    QComboBox* CbBagDescription;
    QComboBox* CbBagProductName;
    QComboBox* CbBagResultCode;
    QLineEdit* EdBagSearchBarcode;
    QLineEdit* EdBagRegEx;
    QPushButton* BtnBagFilter;
    QPushButton* BtnLoadBagsForSelected;
    QPushButton* BtnLoadRunsForSelected;
    QPushButton* BtnRunReportImport;
    QPushButton* BtnBagsDataExport;
    QPushButton* BtnShowProblems;
    QPushButton* BtnPrintReport;
    QPushButton* BtnAddResultCode;
    QPushButton* BtnSaveTableData;
    QPushButton* BtnPrintTableData;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCloseWindow;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum TTab
    {
        RunsTab,
        BagsTab
    };

    // What each tab shows its list with.
    struct TTabList
    {
        TEvaluationList* list;
        TEvaluationListModel* model;
        QTableView* grid;
    };

    void createRunPage();
    void createBagPage();
    void createCommandButtons();
    void createPeriodFields(QWidget* page, QLabel*& start, QPushButton*& startButton, QLabel*& end,
                            QPushButton*& endButton, QPushButton*& search);
    QTableView* createGrid(QWidget* page, const char* name, TEvaluationListModel* model);
    QComboBox* createFilterList(QWidget* page, const char* name, const QString& caption, const QPoint& at);

    void showPeriod();
    void initializeFilterLists();
    void readRunFilters();
    void readBagFilters();
    // Cross-loading: the other tab's list for the rows of this one, which must show some.
    void loadForRowsOfTab(TTab from, const QString& noRowsShown, const std::function<TListLoad()>& load);
    // After a load: fills the tab's grid, or shows it empty and reports a failure or an
    // empty result; true when rows were found.
    // Runs the load under the wait cursor; a load the database refused leaves the list shown
    // and says why.
    bool showLoadedRows(TTab tab, const std::function<TListLoad()>& load);
    // The filter pass of the tab; reports an empty result unless a load does it.
    void updateDataTableView(TTab tab, bool afterLoad);
    void showEmptyDataTable(TTab tab);
    void selectCell(TTab tab, int row, Qt::KeyboardModifiers keys);
    void updateButtonSettings(TTab tab);
    static bool isExportFileConfigured();
    TTab activeTab() const;
    void connectListCommands();
    void updateListCommandButtons(TTab tab);
    // Whether the side texts of the rows were read, so that they may be saved or printed;
    // otherwise it says why the list was not `handedOut` ("gespeichert", "gedruckt").
    bool readRowsToHandOut(TEvaluationList& list, const std::vector<int>& rows, const QString& handedOut);

    TRunSearchManager manager;
    // Gone before the manager whose lists they show; the grids then show no model.
    std::unique_ptr<TEvaluationListModel> runModel;
    std::unique_ptr<TEvaluationListModel> bagModel;
    std::array<TTabList, 2> tabs;
    TCalendar calendar;
    TSaveDialog saveDialog;
    TWndPassword* findingsPassword = nullptr;
    std::function<void(qint32 event)> reportUserAccessError;
};
