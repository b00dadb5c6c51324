#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/RunSearchClass.h"
#include "platform/Clock.h"
#include "ui/evaluation/BagDataListClass.h"
#include "ui/evaluation/RunDataListClass.h"

#include <QString>
#include <QStringList>

// Why a date was not taken into the search period.
enum class TPeriodChange
{
    Accepted,
    StartAfterEnd,
    EndBeforeStart
};

// The searches of run evaluation: the period that both lists share, the run and sample
// lists with their queries, the cross-loading between them and the filter lists.  The
// period starts as the moment of creation and afterwards changes only through the date
// setters, so that it survives closing and opening the window.
class TRunSearchManager
{
public:
    TRunSearchManager(TDatabaseHandler& handler, const TClock& clock);

    TDateTime getSearchStart() const { return searchStart; }
    TDateTime getSearchEnd() const { return searchEnd; }
    // A date is taken as its whole day; a start after the end day, or an end before the start
    // day, is refused.
    TPeriodChange setSearchStart(TDateTime date);
    TPeriodChange setSearchEnd(TDateTime date);

    TRunDataList& runs() { return runList; }
    TBagDataList& bags() { return bagList; }

    // "Suchen": the runs of the period; the bags whose barcode is LIKE the text, or, with
    // no text, the bags of the period's runs.
    TListLoad searchRuns();
    TListLoad searchBags(const QString& barcodeText);
    // Cross-loading: the bags of the runs in the run list's rows of the tab; the runs of the
    // bags in the sample list's rows of the tab.
    TListLoad loadBagsOfRunsOfTab();
    TListLoad loadRunsOfBagsOfTab();

    // A filter list: "<alle>" and then every text of the column once, sorted without regard
    // to case (products without "none"); empty when the texts cannot be read.
    QStringList filterList(TFilterTextColumn column);

    void releaseTables();

private:
    TRunSearch period() const { return TRunSearch::period(searchStart, searchEnd); }

    TDatabaseHandler& database;
    TDateTime searchStart;
    TDateTime searchEnd;
    TRunDataList runList;
    TBagDataList bagList;
};
