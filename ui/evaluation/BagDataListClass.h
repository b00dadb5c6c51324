#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/RunSearchClass.h"
#include "platform/RegExpr.h"
#include "ui/evaluation/EvaluationListClass.h"

#include <QString>
#include <vector>

// The filters of the sample list but the barcode pattern, which the list compiles itself.
struct TBagDataFilters
{
    TFilterChoice serialNumber;
    TFilterChoice description;
    TFilterChoice productName;
    TFilterChoice resultCode;
};

// What a press of the pattern filter's toggle did.
enum class TPatternFilterChange
{
    SwitchedOff,
    SwitchedOn,
    // Refused, the filter stays off: no pattern given, or one that does not compile.
    NoPattern,
    InvalidPattern
};

// The sample list of run evaluation: the bags of the runs found, eight columns, of which
// "Zweitbefund" joins the bag's findings.
class TBagDataList : public TEvaluationList
{
public:
    enum Column
    {
        IdColumn,
        BarcodeColumn,
        ResultCodeColumn,
        FindingsColumn,
        ProductColumn,
        SerialNumberColumn,
        DescriptionColumn,
        RunIdColumn,
        ColumnCount
    };

    explicit TBagDataList(TDatabaseHandler& handler);

    // Replace the rows held by the bags of the runs that the search finds, or by the bags
    // whose barcode is LIKE the text, whenever their runs started.
    TListLoad loadNewBagsTableFromDatabase(const TRunSearch& search);
    TListLoad loadNewBagsTableByBarcode(const QString& pattern);

    // The run ids of the rows of the tab, in that order; an id equal to the one just before
    // it is left out.
    TIdList runIdsOfTab() const;

    // Switches the pattern filter off when it is on; otherwise compiles the pattern and, when
    // it compiles, switches the filter on.  The caller filters again.
    TPatternFilterChange toggleBarcodeFilter(const QString& pattern);
    bool isBarcodeFilterOn() const { return barcodeFilterOn; }

    TBagDataFilters filters;

protected:
    int loadedCount() const override { return int(table.rows.size()); }
    qint64 loadedRowId(int loadedRow) const override { return table.rows[std::size_t(loadedRow)].BAG_ID; }
    bool rowPassesFilters(int loadedRow) override;
    QString loadedCellText(int loadedRow, int column) override;
    bool readSideTables(const std::vector<int>& loadedRows, const TIdList& ids) override;
    void dropRows(bool release) override;
    void swapLoadedRows() override;
    bool prepareFilterPass() override;

private:
    const QString& text(qint32 number) const { return table.texts.text(number); }

    bool bagFilterSerialNumberMatch(const TBagListRow& bag) const;
    bool bagFilterDescriptionMatch(const TBagListRow& bag) const;
    bool bagFilterProductNameMatch(const TBagListRow& bag) const;
    bool bagFilterResultCodeMatch(const TBagListRow& bag) const;
    bool bagFilterBarcodeRegExMatch(const TBagListRow& bag) const;

    TBagListTable table;
    // What a search reads into before it replaces the rows held.
    TBagListTable loading;
    // Made when the first side table is read.
    std::vector<QString> findingsTexts;
    TTextFilter serialNumberFilter;
    TTextFilter descriptionFilter;
    TTextFilter productNameFilter;
    TTextFilter resultCodeFilter;
    // The window's own pattern, apart from the shared one of the live bag check.
    TRegExpr barcodePattern;
    bool barcodeFilterOn = false;
};
