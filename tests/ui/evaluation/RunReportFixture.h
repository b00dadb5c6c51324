/*
 * Stores runs the way the fieldbus road does, through the run manager, so that report and findings
 * tests read really stored data. TFieldbusRun describes a run with defaults. storeFieldbusRun
 * creates a working key and applies each non-empty barcode. It then adds bags, errors and reviews,
 * sets four times relative to processStart, and writes any samples to an actual-value file whose
 * name it records. Finally it stores the run and releases it by its id. SetUp adds font
 * substitutions on top of the run-list fixture.
 */
#pragma once

// Runs stored as the fieldbus road stores them, through the run manager with an
// actual-value file written beside them, for the report and the findings.
#include "tests/support/LogOnUsers.h"
#include "tests/ui/evaluation/RunListFixture.h"

#include "comm/ActualValueFileClass.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "ui/main/FontSubstitutions.h"

#include <QFileInfo>
#include <optional>

struct TReportBag
{
    QString barcode;
    // An empty result means that no bag result is set for the bag.
    QString result = {};
};

// A run of a fieldbus centrifuge; barcodes as entered at the centrifuge.
struct TFieldbusRun
{
    QString instrument = QStringLiteral("00000001");
    QString loadingUser = QStringLiteral("USR001");
    QString unloadingUser = QStringLiteral("USR002");
    QString product = QStringLiteral("PRG002");
    QString runResult = QStringLiteral("RRC001");
    std::vector<TReportBag> bags = {{QStringLiteral("BAG-0001"), QStringLiteral("BRC001")},
                                    {QStringLiteral("BAG-0002")}};
    std::vector<qint32> errors = {};
    std::vector<qint32> reviews = {};
    // Without samples the run has no actual-value file.
    TActualValueSamples samples = {};
};

class TRunReportFixture : public TRunListFixture
{
protected:
    void SetUp() override
    {
        TRunListFixture::SetUp();
        installFontSubstitutions();
    }

    // A run of 10 minutes at 4000 rpm, warming from 20 to 23 degrees.
    static TActualValueSamples tenMinuteRun(TDateTime start)
    {
        TActualValueSamples samples;
        for (int second = 0; second <= 600; second += 10) {
            TActualValueEntry sample;
            sample.time = start + second / 86400.0;
            // Ramps up by 66 rpm per second over the first minute (3300 at 50 s) and holds 4000
            // until 540 s. It then falls the same way (660 at 590 s, 0 at 600 s).
            sample.rpm = second < 60 ? second * 66 : (second > 540 ? (600 - second) * 66 : 4000);
            // Integer division gives 20 °C below 200 s, 21 from 200 s, 22 from 400 s and 23 at 600
            // s.
            sample.temperature = 20 + second / 200;
            samples.push_back(sample);
        }
        return samples;
    }

    // Stored through the run manager, which then lets go of it, as the run end does.
    qint64 storeFieldbusRun(const TFieldbusRun& stored) const
    {
        // The key names the run only until storeRun returns the stored id, which is what gets
        // released and returned.
        const qint64 key = RunManager->createRun();
        const qint64 instrumentId = instrument(stored.instrument);
        EXPECT_TRUE(RunManager->setInstrumentId(instrumentId, key));
        if (!stored.loadingUser.isEmpty()) {
            EXPECT_TRUE(RunManager->setLoadingUserByBarcode(stored.loadingUser, key));
        }
        if (!stored.unloadingUser.isEmpty()) {
            EXPECT_TRUE(RunManager->setUnloadingUserByBarcode(stored.unloadingUser, key));
        }
        if (!stored.product.isEmpty()) {
            EXPECT_TRUE(RunManager->setProductByBarcode(stored.product, key));
        }
        if (!stored.runResult.isEmpty()) {
            EXPECT_TRUE(RunManager->setRunResultByBarcode(stored.runResult, key));
        }
        for (const TReportBag& bag : stored.bags) {
            EXPECT_TRUE(RunManager->addBag(bag.barcode, key));
            if (!bag.result.isEmpty()) {
                EXPECT_TRUE(RunManager->setBagResultByBarcode(bag.barcode, bag.result, key));
            }
        }
        // Times are day fractions: errors lie 0.001 day (86.4 s) and reviews 0.002 day (172.8 s)
        // after process start, so every error precedes every review in time.
        for (const qint32 code : stored.errors)
            RunManager->addRunError(code, 0, processStart + 0.001, key);
        for (const qint32 code : stored.reviews)
            RunManager->addRunReview(code, 0, processStart + 0.002, key);
        RunManager->setProcessStart(processStart, key);
        // Run start at 60 s and run end at 660 s give a 600 s run, shown as 00:10:00. Process end
        // follows at 700 s.
        RunManager->setRunStart(processStart + 60 / 86400.0, key);
        RunManager->setRunEnd(processStart + 660 / 86400.0, key);
        RunManager->setProcessEnd(processStart + 700 / 86400.0, key);
        if (!stored.samples.empty()) {
            const TActualValueFile files(ConfigurationHandler->getRunDataDirectory());
            QString path;
            EXPECT_TRUE(files.write(u'F', 1, processStart, stored.samples, path));
            // Only the file name, not its folder, is recorded with the run.
            RunManager->setActualValueFileName(QFileInfo(path).fileName(), key);
        }
        const qint64 runId = RunManager->storeRun(key);
        EXPECT_GT(runId, 0);
        RunManager->releaseRun(runId);
        return runId;
    }

    void logOnAdministrator() const { ::logOnAdministrator(programFolder()); }

    // 08:01:00 today, as a day-based TDateTime to which the run times add day fractions.
    const TDateTime processStart = today + encodeTime(8, 1, 0);
};
