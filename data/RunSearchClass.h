#pragma once

#include "data/RowBlocksClass.h"
#include "platform/DayCountDateTime.h"

#include <QString>
#include <QtGlobal>
#include <vector>

using TIdList = std::vector<qint64>;

// Which runs a run or sample query of run evaluation is restricted to: those whose process
// started within a period of whole days, or those of a list of ids.
class TRunSearch
{
public:
    enum class Kind
    {
        Period,
        RunIds
    };

    // From midnight of the first day up to midnight after the last; times of day are dropped.
    static TRunSearch period(TDateTime first, TDateTime last);
    // A run listed more than once is found once.
    static TRunSearch runIds(TIdList ids);

    Kind kind() const { return searchKind; }
    // Day numbers: the first day and the day after the last.
    qint64 firstDay() const { return fromDay; }
    qint64 endDay() const { return toDay; }
    const TIdList& ids() const { return runIdList; }

private:
    Kind searchKind = Kind::Period;
    qint64 fromDay = 0;
    qint64 toDay = 0;
    TIdList runIdList;
};

// The texts of a list's rows that repeat from row to row (an instrument's serial number, a
// product's name), each kept once: a row holds the number of its text.  Two numbers may
// stand for the same text.
class TListTextPool
{
public:
    qint32 add(const QString& text);
    const QString& text(qint32 number) const { return texts[std::size_t(number)]; }
    qint32 count() const { return qint32(texts.size()); }

private:
    std::vector<QString> texts;
};

// One row of the run list: the run with its instrument, product, loading user and run
// result code, whose texts are numbers in the list's pool.  A missing value (no loading
// user, no result code) is the empty text.
struct TRunListRow
{
    qint64 ID = 0;
    TDateTime PROCESS_START = 0;
    qint32 LOGFILE_PENDING = 0;
    qint32 EXPORT_PENDING = 0;
    qint32 SERIAL_NUMBER = 0;
    qint32 DESCRIPTION = 0;
    qint32 USER_NAME = 0;
    qint32 PRODUCT_SCREEN_NAME = 0;
    qint32 RUN_RESULT_BARCODE = 0;
};

// One row of the sample list: the bag with its result code and its run's instrument and
// product; all texts but the barcode are numbers in the list's pool.
struct TBagListRow
{
    qint64 BAG_ID = 0;
    QString BAG_BARCODE;
    qint32 BAG_RESULT_BARCODE = 0;
    qint64 RUN_ID = 0;
    qint32 SERIAL_NUMBER = 0;
    qint32 DESCRIPTION = 0;
    qint32 PRODUCT_SCREEN_NAME = 0;
};

// The rows that a run or sample query found, with the texts they share.
template <class TRow>
struct TListTable
{
    TRowBlocks<TRow> rows;
    TListTextPool texts;
};

using TRunListTable = TListTable<TRunListRow>;
using TBagListTable = TListTable<TBagListRow>;

// A row of a side table of the lists: the run or bag it belongs to, and a code (run errors
// and reviews) or a result barcode (findings).
struct TListCode
{
    qint64 ownerId = 0;
    qint32 code = 0;
};

struct TListText
{
    qint64 ownerId = 0;
    QString text;
};

using TListCodes = std::vector<TListCode>;
using TListTexts = std::vector<TListText>;

// The columns whose texts the filter lists of run evaluation offer.
enum class TFilterTextColumn
{
    InstrumentSerialNumber,
    InstrumentDescription,
    UserName,
    ProductScreenName,
    RunResultBarcode,
    BagResultBarcode,
};
