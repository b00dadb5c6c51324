#pragma once

#include "platform/Clock.h"
#include "ui/evaluation/AccessHistoryTableClass.h"
#include "ui/main/FileDialogsClass.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

// "Anmeldehistorie": the log-ons, log-offs, password changes and failed releases of a
// period, with failed attempts highlighted on request; the list is saved as CSV, JSON or
// XML, printed as a text table or as the formatted access report.  The main window creates
// it once and shows it modally, so the period chosen stays for the next showing.
class TWndAccessHistory : public QDialog
{
    Q_OBJECT

public:
    // Until the calendar window sets it, the date buttons are disabled.
    using TCalendar = TPeriodCalendar;

    explicit TWndAccessHistory(QWidget* parent = nullptr, const TClock& clock = systemClock());

    int execute();
    void setCalendar(TCalendar calendar);

    const TAccessHistoryTable& table() const { return history; }

    void FormShow();
    // Tag 0: start, 1: end.
    void BtnDateSelectClick(int tag);
    void BtnExecuteSearchClick();
    void showLoadedAccessHistoryTable();
    void clearAccessHistoryEvents();
    void CbShowErrorsClick();
    void HGAccessHistoryListChangeCellAttributes();
    void BtnSaveTableDataClick();
    void BtnPrintTableDataClick();
    void BtnPrintReportClick();
    void BtnOnlineHelpClick();
    void BtnCloseWindowClick();

    QLabel* PanStartDateInfo;
    QLabel* PanEndDateInfo;
    QPushButton* BtnStartDateSelect;
    QPushButton* BtnEndDateSelect;
    QPushButton* BtnExecuteSearch;
    QCheckBox* CbShowErrors;
    QTableWidget* HGAccessHistoryList;
    QPushButton* BtnSaveTableData;
    QPushButton* BtnPrintTableData;
    QPushButton* BtnPrintReport;
    QPushButton* BtnOnlineHelp;
    QPushButton* BtnCloseWindow;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void adjustTableLayoutToDpiSetting();
    void showPeriod();
    void enableListCommands(bool enabled);

    TAccessHistoryTable history;
    TSaveDialog saveDialog;
    TCalendar calendar;
};
