#pragma once

#include "data/DatabaseHandlerClass.h"
#include "tests/support/CollectedErrors.h"

#include <gtest/gtest.h>
#include <vector>

// A bag of a run stored for the run lists: its barcode, result code and findings (result
// code ids, in the order given).
struct TStoredBag
{
    QString barcode;
    qint64 result = 0;
    std::vector<qint64> findings = {};
};

// A run as the run lists read it back; ids refer to rows the test made.
struct TStoredRun
{
    qint64 instrument = 0;
    qint64 product = 0;
    TDateTime processStart = 0;
    qint64 loadUser = 0;
    qint64 runResult = 0;
    std::vector<TStoredBag> bags = {};
    std::vector<qint32> errors = {};
    std::vector<qint32> reviews = {};
    std::vector<qint64> findings = {};
    bool logFilePending = false;
    bool exportPending = false;
};

// Stores the run with its children through the handler, as the run manager does; the id
// it took.
inline qint64 storeRun(TDatabaseHandler& database, const TStoredRun& stored)
{
    TRunInformation run;
    run.INSTRUMENT_ID = stored.instrument;
    run.PRODUCT_ID = stored.product;
    run.LOAD_USER_ID = stored.loadUser;
    run.RUN_RESULT_ID = stored.runResult;
    run.PROCESS_START = roundTo6Decimals(stored.processStart);
    run.setLogFilePending(stored.logFilePending);
    run.setExportPending(stored.exportPending);
    for (const TStoredBag& storedBag : stored.bags) {
        TBagInformation bag;
        bag.BARCODE = storedBag.barcode;
        bag.BAG_RESULT_ID = storedBag.result;
        for (const qint64 code : storedBag.findings) {
            TBagFindingInformation finding;
            finding.BAG_RESULT_ID = code;
            bag.addFinding(finding);
        }
        run.addBag(bag);
    }
    for (const qint32 code : stored.errors) {
        TRunErrorInformation error;
        error.ERROR_CODE = code;
        run.addRunError(error);
    }
    for (const qint32 code : stored.reviews) {
        TRunReviewInformation review;
        review.REVIEW_CODE = code;
        run.addRunReview(review);
    }
    for (const qint64 code : stored.findings) {
        TRunFindingInformation finding;
        finding.RUN_RESULT_ID = code;
        run.addRunFinding(finding);
    }
    EXPECT_TRUE(database.addRun(run)) << ::testing::PrintToString(collectedErrorCodes());
    return run.ID;
}
