#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/RunSearchClass.h"
#include "ui/evaluation/EvaluationListClass.h"

#include <QString>
#include <vector>

// The filters of the run list.
struct TRunDataFilters
{
    TFilterChoice serialNumber;
    TFilterChoice description;
    TFilterChoice userName;
    TFilterChoice productName;
    TFilterChoice resultCode;
    // Ticked: only runs whose run protocol file, or whose lines of the export table, are
    // still to be written; only runs with device errors or reviews.
    bool pendingLogFile = false;
    bool pendingExportFile = false;
    bool centrifugeError = false;
};

// The run list of run evaluation: ten columns, of which "Zweitbefund" joins the run's
// findings and "Fehler" its device errors ("E-12") and then its reviews ("F-7").
class TRunDataList : public TEvaluationList
{
public:
    enum Column
    {
        IdColumn,
        DateColumn,
        TimeColumn,
        SerialNumberColumn,
        DescriptionColumn,
        ProductColumn,
        UserColumn,
        ResultCodeColumn,
        FindingsColumn,
        ErrorColumn,
        ColumnCount
    };

    explicit TRunDataList(TDatabaseHandler& handler);

    // The date patterns of the registry that "Datum" and "Uhrzeit" are shown in.
    void setDateTimeFormats(const QString& dateFormat, const QString& timeFormat);

    // Replaces the rows held by the runs that the search finds.
    TListLoad loadNewRunsTableFromDatabase(const TRunSearch& search);

    TRunDataFilters filters;

protected:
    int loadedCount() const override { return int(table.rows.size()); }
    qint64 loadedRowId(int loadedRow) const override { return table.rows[std::size_t(loadedRow)].ID; }
    bool rowPassesFilters(int loadedRow) override;
    QString loadedCellText(int loadedRow, int column) override;
    bool readSideTables(const std::vector<int>& loadedRows, const TIdList& ids) override;
    void dropRows(bool release) override;
    void swapLoadedRows() override;
    bool prepareFilterPass() override;

private:
    struct TSideTexts
    {
        QString errors;
        QString findings;
        // The run occurs in the run error or run review side table.
        bool centrifugeError = false;
    };

    const QString& text(qint32 number) const { return table.texts.text(number); }
    // Made when the first side table is read.
    TSideTexts& sideTextsOf(int loadedRow);

    bool runFilterSerialNumberMatch(const TRunListRow& run) const;
    bool runFilterDescriptionMatch(const TRunListRow& run) const;
    bool runFilterUserNameMatch(const TRunListRow& run) const;
    bool runFilterProductNameMatch(const TRunListRow& run) const;
    bool runFilterResultCodeMatch(const TRunListRow& run) const;
    bool runFilterRunLogMissingMatch(const TRunListRow& run) const;
    bool runFilterExportMissingMatch(const TRunListRow& run) const;
    bool runFilterCentrifugeError(int loadedRow);

    QString dateFormat = QStringLiteral("dd.mm.yyyy");
    QString timeFormat = QStringLiteral("hh:nn:ss");
    TRunListTable table;
    // What a search reads into before it replaces the rows held.
    TRunListTable loading;
    std::vector<TSideTexts> sideTexts;
    TTextFilter serialNumberFilter;
    TTextFilter descriptionFilter;
    TTextFilter userNameFilter;
    TTextFilter productNameFilter;
    TTextFilter resultCodeFilter;
};
