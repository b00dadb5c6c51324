#pragma once

#include "platform/DelphiDateTime.h"

// Why a date was not taken into the search period.
enum class TPeriodChange
{
    Accepted,
    StartAfterEnd,
    EndBeforeStart
};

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

private:
    TDateTime start;
    TDateTime end;
};
