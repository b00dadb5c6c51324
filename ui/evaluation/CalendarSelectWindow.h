#pragma once

#include "platform/DayCountDateTime.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

// The small borderless month calendar that opens below a date field: the user steps by
// months or years, picks a day and accepts it, or cancels and keeps the date as it was.
class TWndCalendarSelect : public QDialog
{
    Q_OBJECT

public:
    explicit TWndCalendarSelect(QWidget* parent = nullptr);

    // The date shown and kept until a day is accepted.
    void setCalendarDate(TDateTime date);
    // After acceptance the accepted day at midnight, else the date set.
    TDateTime getCalendarDate() const { return chosenDate; }
    // Places the window with its top left at the screen position, fitted around the calendar.
    void setWindowLayout(int left, int top);
    int execute();

    // The calendar as the windows with date fields use it: shown below a field at the
    // position with the date, it gives the accepted day; false on Cancel.
    static bool chooseDate(QWidget* parent, const QPoint& topLeft, TDateTime shown, TDateTime& accepted);

    // Tag 0: a year back, 1: a month back, 2: a month on, 3: a year on.
    void BtnSetNewDateClick(int tag);
    void BtnAcceptSelectionClick();
    void BtnCancelSelectionClick();

    QWidget* PanDateSelector;
    QCalendarWidget* CalDateSelector;
    QLabel* LabShownMonth;
    QPushButton* BtnPreviousYear;
    QPushButton* BtnPreviousMonth;
    QPushButton* BtnNextMonth;
    QPushButton* BtnNextYear;
    QPushButton* BtnCancelSelection;
    QPushButton* BtnAcceptSelection;

private:
    void showDay(const QDate& day);
    void showMonthTitle(int year, int month);

    TDateTime chosenDate = 0;
};
