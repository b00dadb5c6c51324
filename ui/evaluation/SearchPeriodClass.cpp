#include "ui/evaluation/SearchPeriodClass.h"

#include <cmath>

namespace {

TDateTime wholeDay(TDateTime date)
{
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
    if (wholeDay(date) < wholeDay(start))
        return TPeriodChange::EndBeforeStart;
    end = wholeDay(date);
    return TPeriodChange::Accepted;
}
