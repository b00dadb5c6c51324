#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/RunSearchClass.h"
#include "platform/Clock.h"
#include "ui/evaluation/BagDataListClass.h"
#include "ui/evaluation/RunDataListClass.h"
#include "ui/evaluation/SearchPeriodClass.h"

#include <QString>
#include <QStringList>
#include <optional>

// The searches of run evaluation: the period that both lists share, the run and sample
// lists with their queries, the cross-loading between them and the filter lists.  The
// period starts as the moment of creation and afterwards changes only through the date
// setters, so that it survives closing and opening the window.
class TRunSearchManager
{
public:
    TRunSearchManager(TDatabaseHandler& handler, const TClock& clock);

    TDateTime getSearchStart() const { return dates.getStart(); }
    TDateTime getSearchEnd() const { return dates.getEnd(); }
    TPeriodChange setSearchStart(TDateTime date) { return dates.setStart(date); }
    TPeriodChange setSearchEnd(TDateTime date) { return dates.setEnd(date); }
    TSearchPeriod& searchPeriod() { return dates; }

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
    // to case (products without "none"); none when the texts cannot be read.
    std::optional<QStringList> filterList(TFilterTextColumn column);

    void releaseTables();

private:
    TRunSearch period() const { return TRunSearch::period(dates.getStart(), dates.getEnd()); }

    TDatabaseHandler& database;
    TSearchPeriod dates;
    TRunDataList runList;
    TBagDataList bagList;
};
