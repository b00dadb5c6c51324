// The whole road of downloaded runs: a scripted network centrifuge offers its runs in sync
// mode, the program stores, checks and exports them, confirms them in the same exchange and
// sends the lock its reviews ask for.
#include "tests/comm/networkruns/NetworkRunsFixture.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/ManualTimer.h"

#include "comm/CommunicationHandlerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"

namespace {

// Replaces the communication handler's timer and device worker with a manual timer and a scripted
// device, so a test drives the whole exchange one tick at a time and reads every request the
// program sent.
class RunDownload : public NetworkRunsFixture
{
protected:
    void programObjectsBooted() override
    {
        NetworkRunsFixture::programObjectsBooted();
        // The base class first registers the instrument and points requests at the recorder; this
        // line then sends them to the communication handler, so a raised lock reaches the scripted
        // device as a request.
        RealtimeDataManager->setDeviceRequestTarget(CommunicationHandler);
        TCommunicationSeams seams;
        seams.launchDeviceProgram = [](MessageHandle, qint64, const QString&) { return qint64(0); };
        // The handler takes ownership of the timer; the fixture keeps only a raw pointer to it,
        // for tick().
        seams.createTimer = [this] {
            auto created = std::make_unique<TManualTimer>();
            timer = created.get();
            return created;
        };
        seams.createWorker = [this](const QString&) {
            auto created = std::make_unique<TScriptedDevice>();
            device = created.get();
            // Ours already, offering sync mode, with the runs to download.
            device->claimed = true;
            device->owner = ConfigurationHandler->getInstallationId().toLatin1();
            device->syncModeAvailable = true;
            // The worker copies `runs` when it is created, so the test must assign `runs` before
            // start().
            device->runs = runs;
            return created;
        };
        CommunicationHandler->setSeams(seams);
    }

    void start()
    {
        ASSERT_TRUE(CommunicationHandler->addNetworkDevice(QStringLiteral("127.0.0.1"), instrumentId));
        ASSERT_TRUE(CommunicationHandler->startCommunication());
    }

    // Needs both the device and the timer to exist, so it can only be called after start().
    void tick()
    {
        device->advance();
        timer->fire();
    }

    // The index of the next request with that key from `from` on; -1 after 200 ticks.
    int nextRequest(const QByteArray& key, int from)
    {
        // Each round rescans every sent key from `from` on before ticking, so a request that was
        // already sent is found without another tick. The result indexes device->requests.
        for (int i = 0; i < 200; ++i) {
            const std::vector<QByteArray> keys = device->sentKeys();
            for (std::size_t k = std::size_t(from); k < keys.size(); ++k) {
                if (keys[k] == key)
                    return int(k);
            }
            tick();
        }
        return -1;
    }

    QByteArray runs;
    TScriptedDevice* device = nullptr;
    TManualTimer* timer = nullptr;
};

TEST_F(RunDownload, RunsAreStoredCheckedExportedAndConfirmedAndTheReviewLocksTheCentrifuge)
{
    configureExports();
    lockOnReviews({RunReviewIndex::phase1Time});

    // Run 101 starts 40 s later than the product allows and is 5 °C too warm before.
    TNetworkRunShape late;
    late.standingBefore = 340;
    TNetworkRun faulty = simulatedRun(late);
    faulty.samples[10].temperature = 27;
    // The runs marked pretempering or QC, the run without an id, the run without a product and run
    // 105 without bags are not stored. Only runs 101 and 106 are stored.
    TDownloadedRun pretempering = downloadedRun(102, {{"P1", 0}}, faulty);
    pretempering.pretempering = true;
    TDownloadedRun qc = downloadedRun(103, {{"Q1", 0}}, faulty);
    qc.qc = true;
    TDownloadedRun withoutId = downloadedRun(0, {{"I1", 0}}, faulty);
    withoutId.id.reset();
    TDownloadedRun withoutProduct = downloadedRun(104, {{"R1", 0}}, faulty);
    withoutProduct.programId.reset();
    // Runs 101 and 106 follow different shapes but both start on the run day at 09:00. Their log
    // file names differ only in the C01/C02 part.
    runs = runsReply({downloadedRun(101, {{"A1", 0}, {"A2", 0}}, faulty), pretempering, qc, withoutId,
                      withoutProduct, downloadedRun(105, {}, faulty),
                      downloadedRun(106, {{"B1", 0}}, simulatedRun(standardShape()))});
    start();

    const int confirmed = nextRequest("POST /runs/confirm-transfer", 0);
    ASSERT_GE(confirmed, 0);
    // Every run that has an id is confirmed, stored or not; only the id-less run is left out.
    EXPECT_EQ(device->requests[std::size_t(confirmed)].body, R"({"runLogIds":[101,102,103,104,105,106]})");
    EXPECT_NE(CommunicationHandler->device(0).getPendingRequests() & nrbLock, 0u) << "raised by the import";

    const std::vector<qint64> stored = newRunIds();
    ASSERT_EQ(stored.size(), 2u);
    // The instrument id is padded to four digits for the log file names, e.g. 7 becomes "0007".
    const QString number = QString::number(instrumentId).rightJustified(4, u'0');
    const TRunInformation& first = loadRun(stored[0]);
    // Run 101 starts at 340 s against the 300 s allowed, so phase 1 is 40 s over. Its sample at 10
    // s is 27 °C against 22 °C, 5 over.
    EXPECT_EQ(reviewsOf(first), (std::vector<TReview>{review(10, 40, 340), review(11, 5, 10)}));
    EXPECT_EQ(first.LOGFILE, QStringLiteral("N%1C01D20240305090000.log").arg(number));
    EXPECT_FALSE(first.isLogFilePending());
    EXPECT_FALSE(first.isExportPending());
    const TRunInformation& second = loadRun(stored[1]);
    EXPECT_EQ(reviewsOf(second), std::vector<TReview>{});
    EXPECT_EQ(second.LOGFILE, QStringLiteral("N%1C02D20240305090000.log").arg(number));
    EXPECT_EQ(filesIn(runDataFolder()), QStringList({first.LOGFILE, second.LOGFILE}));

    const QStringList protocols = filesIn(runLogFolder());
    ASSERT_EQ(protocols.size(), 2);
    QStringList findings;
    for (const QString& protocol : protocols) {
        const QStringList lines = linesOf(runLogFolder() + protocol);
        // If "<F>" is missing, indexOf gives -1 and mid(0) keeps every line, so the contains
        // checks still see the whole file.
        findings << lines.mid(lines.indexOf(QStringLiteral("<F>")) + 1);
    }
    EXPECT_TRUE(findings.contains(QStringLiteral("00'05'40;F-10;Zeitüberschreitung Phase 1;40s")))
        << findings.join(u'|').toStdString();
    EXPECT_TRUE(findings.contains(QStringLiteral("00'00'10;F-11;Temperaturfehler Phase 1;5°C")));
    EXPECT_TRUE(findings.contains(QStringLiteral("Kein Überwachungsfehler")));
    // The export table has one row per bag, so both bags of run 101 carry its two review codes;
    // run 106 has none and shows "-".
    EXPECT_EQ(linesOf(exportFolder() + QStringLiteral("Export.txt")),
              QStringList({QStringLiteral("Beutel;Fehler"), QStringLiteral("A1;F-10,F-11"),
                           QStringLiteral("A2;F-10,F-11"), QStringLiteral("B1;-")}));

    // The lock goes out at the next poll of the device, before it is asked for its runs again.
    const int locked = nextRequest("POST /locked", confirmed);
    ASSERT_GE(locked, 0);
    EXPECT_EQ(device->requests[std::size_t(locked)].body, R"({"locked":true})");
    const std::vector<QByteArray> keys = device->sentKeys();
    // Counts only the requests from the confirmation up to, but not including, the lock.
    EXPECT_EQ(std::count(keys.begin() + confirmed, keys.begin() + locked, QByteArray("GET /runs")), 1);
    EXPECT_TRUE(device->locked);

    // The device offers the same runs again: they are confirmed again and nothing new is stored.
    const int again = nextRequest("POST /runs/confirm-transfer", locked);
    ASSERT_GE(again, 0);
    EXPECT_EQ(device->requests[std::size_t(again)].body, R"({"runLogIds":[101,102,103,104,105,106]})");
    // The second import recognises the runs it already has. The run ids, files and export rows
    // stay as after the first exchange.
    EXPECT_EQ(newRunIds(), stored);
    EXPECT_EQ(filesIn(runDataFolder()).size(), 2);
    EXPECT_EQ(filesIn(runLogFolder()).size(), 2);
    EXPECT_EQ(linesOf(exportFolder() + QStringLiteral("Export.txt")).size(), 4);
}

} // namespace
