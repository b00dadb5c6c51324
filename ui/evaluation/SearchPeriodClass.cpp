/*
 * Keeps the start and end of a search period as whole days and applies dates chosen through a
 * calendar, showing an error box when a date is refused.
 */
#include "ui/evaluation/SearchPeriodClass.h"

#include "platform/MessageBoxes.h"

#include <cmath>

namespace {

TDateTime wholeDay(TDateTime date)
{
    // Truncating the day count drops the time of day: 45000.75 becomes 45000.
    return std::trunc(date);
}

} // namespace

// Days are compared, so that a start on the end's day is taken whatever time the end holds.
TPeriodChange TSearchPeriod::setStart(TDateTime date)
{
    if (wholeDay(date) > wholeDay(end))
        return TPeriodChange::StartAfterEnd;
    start = wholeDay(date);
    return TPeriodChange::Accepted;
}

TPeriodChange TSearchPeriod::setEnd(TDateTime date)
{
    // Equal days pass, so start and end may fall on the same day.
    if (wholeDay(date) < wholeDay(start))
        return TPeriodChange::EndBeforeStart;
    end = wholeDay(date);
    return TPeriodChange::Accepted;
}

bool TSearchPeriod::chooseDate(int tag, const TPeriodCalendar& calendar, const QPoint& topLeft)
{
    const TDateTime shown = tag == 0 ? start : end;
    // The accepted date starts as the shown one, so a calendar that confirms without writing a
    // date leaves the period's date as it was.
    TDateTime accepted = shown;
    // An empty calendar function counts as cancelled.
    if (!calendar || !calendar(topLeft, shown, accepted))
        return false;
    // Any tag other than 0 sets the end.
    switch (tag == 0 ? setStart(accepted) : setEnd(accepted)) {
    case TPeriodChange::StartAfterEnd:
        showError(QStringLiteral("Das Startdatum einer Suche kann nicht hinter dem Enddatum\r\nliegen. Bitte passen "
                                 "Sie die Eingabe entsprechend an."));
        return false;
    case TPeriodChange::EndBeforeStart:
        showError(QStringLiteral("Das Enddatum einer Suche kann nicht vor dem Startdatum\r\nliegen. Bitte passen "
                                 "Sie die Eingabe entsprechend an."));
        return false;
    default:
        return true;
    }
}
