#pragma once

#include "platform/DayCountDateTime.h"

#include <QPoint>
#include <functional>

// Why a date was not taken into the search period.
enum class TPeriodChange
{
    Accepted,
    StartAfterEnd,
    EndBeforeStart
};

// The calendar that a date button opens below its date field: it shows the date and
// returns whether the user accepted one, and which.
using TPeriodCalendar = std::function<bool(const QPoint& topLeft, TDateTime shown, TDateTime& accepted)>;

// The period of a search over whole days.  A date is taken as its whole day; a start after
// the end day, or an end before the start day, is refused, so the period never turns over.
class TSearchPeriod
{
public:
    TSearchPeriod(TDateTime start, TDateTime end) : start(start), end(end) {}

    TDateTime getStart() const { return start; }
    TDateTime getEnd() const { return end; }
    TPeriodChange setStart(TDateTime date);
    TPeriodChange setEnd(TDateTime date);

    // A date button's choice (tag 0 the start, 1 the end): the calendar opens at the place on
    // that date; a date it accepts is taken, or refused with the error box that says why.
    // True when the period changed.
    bool chooseDate(int tag, const TPeriodCalendar& calendar, const QPoint& topLeft);

private:
    TDateTime start;
    TDateTime end;
};
