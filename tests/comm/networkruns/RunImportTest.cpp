// The import of a device's runs reply: which entries are stored, which only confirmed and
// which left on the device; what a stored run holds; its actual-value file; and that no run
// is lost or stored twice when the database or the disk refuses it, or the device offers it
// again.
#include "tests/comm/networkruns/NetworkRunsFixture.h"
#include "tests/support/HeldDatabaseLock.h"

#include "comm/NetworkDeviceClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/UserManagerClass.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <utility>

namespace {

// A network road on which the first request raised does something in the middle of the
// store that raised it.
class TMeddlingTarget : public TDeviceRequestTarget
{
public:
    explicit TMeddlingTarget(std::function<void()> action) : meddle(std::move(action)) {}
    void raiseRequestOnDevice(quint32, qint64) override
    {
        if (meddle)
            std::exchange(meddle, {})();
    }
    void raiseRequestOnAllDevices(quint32) override {}

private:
    std::function<void()> meddle;
};

class RunImport : public NetworkRunsFixture
{
protected:
    void import(const QByteArray& reply)
    {
        ASSERT_TRUE(RealtimeDataManager->storeRunsReply(reply, instrumentId));
        RealtimeDataManager->importDownloadedRuns(instrumentId);
    }
    void import(const std::vector<TDownloadedRun>& runs) { import(runsReply(runs)); }

    QByteArray confirmation() const
    {
        QByteArray text;
        RealtimeDataManager->buildConfirmRunsJson(text, instrumentId);
        return text;
    }

    int confirmationRequests() const { return requestCount(nrbConfirmRuns); }
    int lockRequests() const { return requestCount(nrbLock); }
    int requestCount(quint32 bits) const
    {
        return int(std::count(requests.raised.begin(), requests.raised.end(),
                              TRecordingRequestTarget::TRaised{bits, instrumentId}));
    }

    // A run along the product's profiles.
    TDownloadedRun storable(qint32 id, std::vector<std::pair<QByteArray, qint64>> bags,
                            const TNetworkRunShape& shape = standardShape())
    {
        return downloadedRun(id, std::move(bags), simulatedRun(shape));
    }
};

TEST_F(RunImport, OnlyCompleteRunsAreStoredAndEveryEntryButTheUnreadableIsConfirmed)
{
    TDownloadedRun pretempering = storable(1, {{"P1", 0}});
    pretempering.pretempering = true;
    TDownloadedRun qc = storable(2, {{"Q1", 0}});
    qc.qc = true;
    TDownloadedRun withoutId = storable(0, {{"I1", 0}});
    withoutId.id.reset();
    TDownloadedRun withoutFlag = storable(4, {{"F1", 0}});
    withoutFlag.qc.reset();
    TDownloadedRun withoutProduct = storable(5, {{"R1", 0}});
    withoutProduct.programId.reset();
    TDownloadedRun withoutBags = storable(6, {});
    TDownloadedRun productZero = storable(7, {{"Z1", 0}});
    productZero.programId = 0;
    import({pretempering, qc, withoutId, withoutFlag, withoutProduct, withoutBags, productZero,
            storable(8, {{"B1", 0},
                         { "B2",
                           0 }})});

    EXPECT_EQ(confirmation(), R"({"runLogIds":[1,2,5,6,7,8]})");
    EXPECT_EQ(confirmationRequests(), 1);
    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(loadRun(stored.front()).getBagCount(), 2);
    EXPECT_EQ(filesIn(runDataFolder()).size(), 1);
}

TEST_F(RunImport, AStoredRunHoldsWhatTheDeviceSent)
{
    const qint64 loadingUser = UserManager->getUserIdByBarcode(QStringLiteral("USR001"));
    const qint64 unloadingUser = UserManager->getUserIdByBarcode(QStringLiteral("USR002"));
    const qint64 bagResult = ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC002"));
    const qint64 runResult = ResultCodeManager->getRunResultIdByBarcode(QStringLiteral("RRC001"));
    ASSERT_NE(bagResult, 0);
    TDownloadedRun entry = storable(11, {{"=A9997\"123", bagResult}, {"B-2", 0}});
    entry.endState = 3;
    entry.error = {{26, runDay() + 200.0 / 86400}};
    QByteArray reply = runsReply({entry});
    // Users and the run result come as the device has them.
    reply.replace(R"("programId")", R"("userIdAtStart":)" + QByteArray::number(loadingUser) +
                                        R"(,"userIdAtUnload":)" + QByteArray::number(unloadingUser) +
                                        R"(,"runResultCodeId":)" + QByteArray::number(runResult) +
                                        R"(,"programId")");
    import(reply);

    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 1u);
    const TRunInformation& run = loadRun(stored.front());
    EXPECT_EQ(run.INSTRUMENT_ID, instrumentId);
    EXPECT_EQ(run.PRODUCT_ID, productId);
    EXPECT_EQ(run.LOAD_USER_ID, loadingUser);
    EXPECT_EQ(run.UNLOAD_USER_ID, unloadingUser);
    EXPECT_EQ(run.RUN_RESULT_ID, runResult);
    EXPECT_EQ(run.FINAL_STATE, 3);
    EXPECT_EQ(run.PROCESS_START, roundTo6Decimals(runDay()));
    EXPECT_EQ(run.RUN_START, roundTo6Decimals(runDay() + 60.0 / 86400));
    EXPECT_EQ(run.PROCESS_END, roundTo6Decimals(entry.samples->back().time));
    ASSERT_EQ(run.getBagCount(), 2);
    EXPECT_EQ(run.getBag(0)->BARCODE, QStringLiteral("=A9997_123")) << "a double quote becomes _";
    EXPECT_EQ(run.getBag(0)->BAG_RESULT_ID, bagResult);
    EXPECT_EQ(run.getBag(1)->BAG_RESULT_ID, 0);
    ASSERT_EQ(run.getRunErrorCount(), 1);
    EXPECT_EQ(run.getRunError(0)->ERROR_CODE, 26);
    EXPECT_EQ(run.getRunError(0)->ERROR_TIME, roundTo6Decimals(runDay() + 200.0 / 86400));
    EXPECT_EQ(reviewsOf(run), std::vector<TReview>{review(1, 0, double(entry.samples->size() - 1))})
        << "stopped by the operator, at the process end";

    // Exports are not configured: both stay to do.
    EXPECT_TRUE(run.isLogFilePending());
    EXPECT_TRUE(run.isExportPending());

    EXPECT_EQ(run.LOGFILE,
              QStringLiteral("N%1C01D20240305090000.log").arg(instrumentId, 4, 10, QLatin1Char('0')));
    TActualValueSamples written;
    ASSERT_TRUE(TActualValueFile::read(runDataFolder() + run.LOGFILE, written));
    ASSERT_EQ(written.size(), entry.samples->size());
    EXPECT_EQ(written[100].rpm, (*entry.samples)[100].rpm);
    EXPECT_FALSE(written[100].rcf);
}

TEST_F(RunImport, TheFinalStateOfARunThatDidNotRunItsCourseIsAReview)
{
    struct Case
    {
        const char* name;
        qint32 endState;
        bool withEnd;
        std::vector<TReview> expected;
    };
    const Case cases[] = {
        {"no centrifugation", 0, true, {review(18, 0, 600)}},
        {"switched off while recording", 0, false, {review(19, 0, 0)}},
        {"stopped by the operator", 3, true, {review(1, 0, 600)}},
        {"stopped by the operator, without an end", 3, false, {review(1, 0, 0)}},
        {"a regular end", 1, true, {}},
    };
    qint32 id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDownloadedRun entry;
        entry.id = ++id;
        entry.programId = productId;
        entry.bags = {{QByteArray("S") + QByteArray::number(id), 0}};
        entry.startTime = runDay();
        if (c.withEnd)
            entry.endTime = runDay() + 600.0 / 86400;
        entry.endState = c.endState;
        import({entry});
        ASSERT_EQ(newRunIds().size(), std::size_t(id - 20));
        const TRunInformation& run = loadRun(newRunIds().back());
        EXPECT_EQ(reviewsOf(run), c.expected);
        EXPECT_EQ(run.FINAL_STATE, c.endState);
        EXPECT_EQ(run.LOGFILE, QString()) << "no samples, no file";
    }
    EXPECT_FALSE(QFileInfo::exists(runDataFolder()));
}

TEST_F(RunImport, ARunWithoutSamplesGetsNoFileAndNoChecks)
{
    TDownloadedRun entry = storable(30, {{"E1", 0}});
    entry.samples = TActualValueSamples{};
    entry.startTime = runDay();
    entry.endTime = runDay() + 1; // a day later: far too long, but nothing is checked
    import({entry});
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.LOGFILE, QString());
    EXPECT_EQ(run.getRunReviewCount(), 0);
    EXPECT_EQ(run.RUN_START, 0);
}

TEST_F(RunImport, ARunOfAnUnknownProductIsStoredWithAReviewThatSaysSo)
{
    TDownloadedRun entry = storable(31, {{"U1", 0}});
    entry.programId = 999999;
    import({entry});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[31]})");
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.PRODUCT_ID, 999999);
    EXPECT_EQ(reviewsOf(run), std::vector<TReview>{review(17, 0, 0)});
}

// The device leaves the process start to the samples: the file and the search for a stored
// twin take the first sample's time.
TEST_F(RunImport, WithoutAStartTimeTheFirstSampleGivesFolderAndName)
{
    TDownloadedRun entry = storable(32, {{"T1", 0}});
    entry.startTime.reset();
    import({entry});
    import({entry});
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_EQ(run.PROCESS_START, roundTo6Decimals(runDay()));
    EXPECT_EQ(filesIn(runDataFolder()), QStringList{run.LOGFILE});
}

TEST_F(RunImport, RunsOfOneStartGetCountedFileNames)
{
    import({storable(40, {{ "C1", 0 }}), storable(41, {{ "C2", 0 }})});
    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 2u);
    const QString number = QString::number(instrumentId).rightJustified(4, u'0');
    EXPECT_EQ(loadRun(stored[0]).LOGFILE, QStringLiteral("N%1C01D20240305090000.log").arg(number));
    EXPECT_EQ(loadRun(stored[1]).LOGFILE, QStringLiteral("N%1C02D20240305090000.log").arg(number));
}

// The program ended between a downloaded run's value file and its store, so no run names the
// file, and the device offers the run again.  The file left goes before the run's new one is
// written; the file of a stored run of the same start stays.
TEST_F(RunImport, AValueFileThatADownloadLeftWithoutItsRunGoesWhenTheRunComesAgain)
{
    import({storable(42, {{"S1", 0}})});
    const QString number = QString::number(instrumentId).rightJustified(4, u'0');
    const QString left = QStringLiteral("N%1C02D20240305090000.log").arg(number);
    writeFile(runDataFolder() + left, "[]");
    import({storable(43, {{"S2", 0}})});
    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(loadRun(stored[1]).LOGFILE, left) << "its name was still taken";
    EXPECT_EQ(filesIn(runDataFolder()), (QStringList{loadRun(stored[0]).LOGFILE, left}));
}

// The device offers a run again when its confirmation was lost: it is confirmed, not stored
// a second time, whatever the order of its bags, and not checked again, so that the review
// that locked its centrifuge does not lock it again.
TEST_F(RunImport, ARunOfferedAgainIsOnlyConfirmed)
{
    lockOnReviews({RunReviewIndex::phase1Time});
    TNetworkRunShape late;
    late.standingBefore = 340;
    import({storable(50, {{"D1", 0}, { "D2", 0 }}, late)});
    ASSERT_EQ(newRunIds().size(), 1u);
    ASSERT_EQ(lockRequests(), 1);
    import({storable(50, {{"D2", 0}, { "D1", 0 }}, late), storable(51, {{ "D3", 0 }})});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[50,51]})");
    EXPECT_EQ(newRunIds().size(), 2u);
    EXPECT_EQ(filesIn(runDataFolder()).size(), 2);
    EXPECT_EQ(lockRequests(), 1);
    // Another bag makes it another run.
    import({storable(52, {{ "D1", 0 }})});
    EXPECT_EQ(newRunIds().size(), 3u);
}

// The instrument window gives a changed instrument a new row, by which the device is known
// once communication starts again: a run it offers again is still the stored run.
TEST_F(RunImport, ARunOfferedAgainAfterItsInstrumentChangedIsOnlyConfirmed)
{
    const TDownloadedRun run = storable(53, {{"G1", 0}, {"G2", 0}});
    import({run});
    ASSERT_EQ(newRunIds().size(), 1u);
    instrumentId = changeInstrument(
        instrumentId, [](TInstrumentInformation& i) { i.DESCRIPTION = QStringLiteral("Labor 3"); });
    RealtimeDataManager->addInstrument(instrumentId);
    import({run});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[53]})");
    EXPECT_EQ(newRunIds().size(), 1u);
    EXPECT_EQ(filesIn(runDataFolder()).size(), 1);
}

// Another run with the same start and bags is another run: stored, not taken for the first.
TEST_F(RunImport, AnotherRunOfTheSameStartAndBagsIsStored)
{
    const TDownloadedRun first = storable(54, {{"H1", 0}, {"H2", 0}});
    import({first});
    ASSERT_EQ(newRunIds().size(), 1u);
    const qint64 otherProduct = addNetworkProduct(QStringLiteral("NET002"));
    const qint64 bagResult = ResultCodeManager->getBagResultIdByBarcode(QStringLiteral("BRC001"));
    const struct
    {
        const char* name;
        std::function<void(TDownloadedRun&)> change;
    } others[] = {
        {"later end", [](TDownloadedRun& r) { *r.endTime += 20 / 86400.0; }},
        {"other final state", [](TDownloadedRun& r) { r.endState = 2; }},
        {"device error",
         [](TDownloadedRun& r) {
             r.error = {{26, *r.startTime + 100 / 86400.0}};
         }},
        {"other product", [&](TDownloadedRun& r) { r.programId = otherProduct; }},
        {"bag result", [&](TDownloadedRun& r) { (*r.bags)[1].second = bagResult; }},
        {"other temperature", [](TDownloadedRun& r) { *(*r.samples)[5].temperature += 1; }},
    };
    qint32 id = 55;
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        TDownloadedRun changed = first;
        changed.id = id;
        other.change(changed);
        import({changed});
        EXPECT_EQ(confirmation(), QStringLiteral(R"({"runLogIds":[%1]})").arg(id).toUtf8());
        EXPECT_EQ(newRunIds().size(), std::size_t(id - 53));
        ++id;
    }
}

TEST_F(RunImport, ARunTheDatabaseRefusesStaysOnTheDeviceWithoutAFile)
{
    alterDatabase(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON RUNS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    import({storable(60, {{"R1", 0}}), storable(61, {{"R2", 0}}, [] {
                TNetworkRunShape other;
    other.standingBefore = 30;
    return other;
}())
} // namespace
);
EXPECT_EQ(confirmation(), R"({"runLogIds":[]})");
EXPECT_EQ(confirmationRequests(), 0);
EXPECT_TRUE(newRunIds().empty());
EXPECT_TRUE(filesIn(runDataFolder()).isEmpty()) << "the next offer writes its own";

alterDatabase(QStringLiteral("DROP TRIGGER refuse"));
import({storable(60, {{ "R1", 0 }})});
EXPECT_EQ(confirmation(), R"({"runLogIds":[60]})");
ASSERT_EQ(newRunIds().size(), 1u);
EXPECT_EQ(filesIn(runDataFolder()), QStringList{loadRun(newRunIds().front()).LOGFILE});
EXPECT_TRUE(loadRun(newRunIds().front()).LOGFILE.contains(QStringLiteral("C01")));
}

TEST_F(RunImport, ARunWhoseFileCannotBeWrittenStaysOnTheDevice)
{
    // A file where the month's folder belongs.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("RunData")));
    QFile blocker(dataFolder() + QStringLiteral("RunData/2024-03"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    import({storable(70, {{ "W1", 0 }})});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[]})");
    EXPECT_TRUE(newRunIds().empty());

    ASSERT_TRUE(blocker.remove());
    import({storable(70, {{ "W1", 0 }})});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[70]})");
    EXPECT_EQ(newRunIds().size(), 1u);
}

// Another connection holds the database's write lock (a second installation on the
// workspace, a backup): the tick does not wait for it.  The run stays on the device,
// unconfirmed and without a file, and is stored when the device offers it again after the
// lock.  Windows still wait for such a lock.
TEST_F(RunImport, ARunOfferedUnderAHeldLockStaysOnTheDeviceWithoutAWait)
{
    const TDownloadedRun entry = storable(75, {{"L1", 0}});
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        const qint64 refusedBefore = DatabaseHandler->getLockRefusals();
        const qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        import({entry});
        EXPECT_GT(DatabaseHandler->getLockRefusals(), refusedBefore) << "the lock was not met";
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs(), waitedBefore) << "the tick waited for the lock";
        EXPECT_EQ(DatabaseHandler->getLockWait(), TSqliteConnection::defaultBusyTimeoutMs) << "windows stopped waiting";
        EXPECT_EQ(confirmation(), R"({"runLogIds":[]})");
        EXPECT_TRUE(filesIn(runDataFolder()).isEmpty());
    }
    EXPECT_TRUE(newRunIds().empty());

    import({entry});
    EXPECT_EQ(confirmation(), R"({"runLogIds":[75]})");
    EXPECT_EQ(newRunIds().size(), 1u);
}

// The run's value file is taken away, or other values are written under its name, after the
// download wrote it and before the store looks at it (here by the lock request that the
// run's checks raise inside the store).  The run is not stored without the values it
// brought: it stays on the device, unconfirmed, and no file that no run names is left; the
// next offer stores it.
TEST_F(RunImport, ARunWhoseValueFileIsLostBeforeItsStoreStaysOnTheDevice)
{
    lockOnReviews({RunReviewIndex::phase1Time});
    TNetworkRunShape late;
    late.standingBefore = 340;
    const struct
    {
        const char* name;
        QByteArray bag;
        std::function<void(const QString& path)> meddle;
    } cases[] = {
        {"removed", "V1", [](const QString& path) { QFile::remove(path); }},
        {"written over", "V2", [](const QString& path) { writeFile(path, "[]"); }},
    };
    std::vector<TDownloadedRun> offered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offered.push_back(storable(90 + qint32(offered.size()), {{c.bag, 0}}, late));
        QStringList meddled;
        TMeddlingTarget meddler([&] {
            meddled = filesIn(runDataFolder());
            for (const QString& name : meddled)
                c.meddle(runDataFolder() + name);
        });
        RealtimeDataManager->setDeviceRequestTarget(&meddler);
        import({offered.back()});
        RealtimeDataManager->setDeviceRequestTarget(&requests);
        ASSERT_EQ(meddled.size(), 1) << "the store did not look at the file after it was written";
        EXPECT_EQ(confirmation(), R"({"runLogIds":[]})");
        EXPECT_TRUE(newRunIds().empty());
        EXPECT_TRUE(filesIn(runDataFolder()).isEmpty());
    }

    import(offered);
    EXPECT_EQ(confirmation(), R"({"runLogIds":[90,91]})");
    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 2u);
    for (const qint64 id : stored) {
        TActualValueSamples samples;
        EXPECT_TRUE(TActualValueFile::read(runDataFolder() + loadRun(id).LOGFILE, samples));
        EXPECT_EQ(samples.size(), offered.front().samples->size());
    }
}

TEST_F(RunImport, AnEntryWithAValueThatCannotBeReadStaysOnTheDevice)
{
    QByteArray reply = runsReply({storable(80, {{"V1", 0}}), storable(81, {{"V2", 0}})});
    const QByteArray product = R"("programId":)" + QByteArray::number(productId);
    reply.replace(reply.indexOf(product), product.size(), R"("programId":"NET001")");
    import(reply);
    EXPECT_EQ(confirmation(), R"({"runLogIds":[81]})");
    EXPECT_EQ(newRunIds().size(), 1u);
}

TEST_F(RunImport, SamplesWithoutTimeOrTemperatureAreLeftOut)
{
    QByteArray reply = runsReply({storable(90, {{"X1", 0}})});
    // The first sample loses its temperature, the second its time stamp.
    const qsizetype first = reply.indexOf(R"(,"temperature":22)");
    reply.remove(first, qsizetype(qstrlen(R"(,"temperature":22)")));
    reply.replace(reply.indexOf(R"("timestamp")", first), 11, R"("time")");
    import(reply);
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    TActualValueSamples written;
    ASSERT_TRUE(TActualValueFile::read(runDataFolder() + run.LOGFILE, written));
    EXPECT_EQ(written.size(), simulatedRun(standardShape()).samples.size() - 2);
}

TEST_F(RunImport, ExportsThatSucceedClearTheirPendingFlags)
{
    configureExports();
    TNetworkRunShape late = standardShape();
    late.standingBefore = 340;
    import({storable(100, {{"E1", 0}, { "E2", 0 }}, late)});
    ASSERT_EQ(newRunIds().size(), 1u);
    const TRunInformation& run = loadRun(newRunIds().front());
    EXPECT_FALSE(run.isLogFilePending());
    EXPECT_FALSE(run.isExportPending());
    const QStringList protocols = filesIn(runLogFolder());
    ASSERT_EQ(protocols.size(), 1);
    EXPECT_TRUE(linesOf(runLogFolder() + protocols.front())
                    .contains(QStringLiteral("00'05'40;F-10;Zeitüberschreitung Phase 1;40s")));
    EXPECT_EQ(
        linesOf(exportFolder() + QStringLiteral("Export.txt")),
        QStringList({QStringLiteral("Beutel;Fehler"), QStringLiteral("E1;F-10"), QStringLiteral("E2;F-10")}));
}

} // namespace
