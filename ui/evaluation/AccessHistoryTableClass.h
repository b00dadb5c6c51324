#pragma once

#include "platform/Clock.h"
#include "ui/evaluation/EvaluationListClass.h"
#include "ui/evaluation/SearchPeriodClass.h"
#include "ui/evaluation/TableSaveListClass.h"

#include <QString>
#include <QStringList>
#include <vector>

class TAccessHistoryManager;

// What the access history window shows: the period it searches, the lines of the last
// search as the access-history manager gives them, and their five cells.  The period starts
// as the thirty days up to the moment of creation and afterwards changes only through the
// period's setters, so it stays while the window is closed and opened again.
class TAccessHistoryTable
{
public:
    enum Column
    {
        IdColumn,
        DateColumn,
        TimeColumn,
        UserColumn,
        MessageColumn,
        ColumnCount
    };

    TAccessHistoryTable(TAccessHistoryManager& manager, const TClock& clock);

    static QString columnCaption(int column);

    TSearchPeriod& period() { return searchPeriod; }
    const TSearchPeriod& period() const { return searchPeriod; }

    // The events of the period.  A period without any empties the table; a query that
    // failed (another program's lock) leaves it as it was.
    TListLoad search();
    void clear();

    const QStringList& lines() const { return loadedLines; }
    int rowCount() const { return int(cells.size()); }
    // Of a loaded line (from 0); empty outside.
    QString cellText(int row, int column) const;
    // The line ends with the mark of a failed event.
    bool isFailure(int row) const;

    // The rows as saved and printed lists take them.
    TTableSaveList saveList() const;

private:
    TAccessHistoryManager& manager;
    TSearchPeriod searchPeriod;
    QStringList loadedLines;
    std::vector<QStringList> cells;
};
