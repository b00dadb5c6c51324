#pragma once

#include "platform/DelphiDateTime.h"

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

// One row of the run list: the run with its instrument, product, loading user and run
// result code.  A value that is missing (no loading user, no result code) is empty.
struct TRunListRow
{
    qint64 ID = 0;
    TDateTime PROCESS_START = 0;
    qint32 FINAL_STATE = 0;
    qint32 LOGFILE_PENDING = 0;
    qint32 EXPORT_PENDING = 0;
    QString SERIAL_NUMBER;
    QString DESCRIPTION;
    QString USER_NAME;
    QString PRODUCT_SCREEN_NAME;
    QString RUN_RESULT_BARCODE;
};

// One row of the sample list: the bag with its result code and its run's instrument and
// product.
struct TBagListRow
{
    qint64 BAG_ID = 0;
    QString BAG_BARCODE;
    QString BAG_RESULT_BARCODE;
    qint64 RUN_ID = 0;
    QString SERIAL_NUMBER;
    QString DESCRIPTION;
    QString PRODUCT_SCREEN_NAME;
};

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

using TRunListRows = std::vector<TRunListRow>;
using TBagListRows = std::vector<TBagListRow>;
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
