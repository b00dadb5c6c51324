/*
 * Builds run searches, either over a period of days or over a list of run IDs, and appends texts
 * to a pool.
 */
#include "data/RunSearchClass.h"

#include <cmath>
#include <utility>

TRunSearch TRunSearch::period(TDateTime first, TDateTime last)
{
    TRunSearch search;
    search.searchKind = Kind::Period;
    search.fromDay = qint64(std::trunc(first));
    // toDay is exclusive. The day fractions are dropped, so first 45000.7 and last 45002.2 give
    // the days from 45000 up to, but not including, 45003.
    search.toDay = qint64(std::trunc(last)) + 1;
    return search;
}

TRunSearch TRunSearch::runIds(TIdList ids)
{
    TRunSearch search;
    search.searchKind = Kind::RunIds;
    search.runIdList = std::move(ids);
    return search;
}

qint32 TListTextPool::add(const QString& text)
{
    texts.push_back(text);
    return count() - 1;
}
