// The program reads back its own run protocols: a network run stored from a device's reply
// and a fieldbus run stored as its run end stores it, each exported by the program and
// imported again, plain and enciphered, give runs equal to the originals in what the
// protocol holds (the process start to the minute, the other times to the second).  Since a
// run is stored once, the original is taken out of the database before each import.  A run
// read in from a protocol of the older form without temperatures exports its values too.
#include "tests/comm/runimport/RunImportFixture.h"
#include "tests/support/DownloadedRunsReply.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RealtimeDataManagerClass.h"

#include <QFile>
#include <QFileInfo>

namespace {

class RunFileRoundTrip : public RunImportFixture
{
protected:
    void programObjectsBooted() override { RealtimeDataManager->addInstrument(networkInstrumentId()); }

    QString runLogFolder() const { return commonData() + QStringLiteral("runlogs/"); }

    void configureRunLog(int timeStampStyle, int deviceNameStyle)
    {
        reconfigure([&](TProgramConfiguration& configuration) {
            configuration.systemConfig.useWinSeparator = false;
            configuration.systemConfig.listSeparator = u';';
            configuration.systemConfig.deviceNameStyle = std::int8_t(deviceNameStyle);
            configuration.runLogFileConfig.createFile = true;
            configuration.runLogFileConfig.directory = runLogFolder();
            configuration.runLogFileConfig.timeStampStyle = std::int8_t(timeStampStyle);
        });
    }

    QString onlyProtocol() const
    {
        const QStringList names = QDir(runLogFolder()).entryList(QDir::Files);
        EXPECT_EQ(names.size(), 1);
        return runLogFolder() + names.value(0);
    }

    TActualValueSamples actualValues(const TRunInformation& run) const
    {
        TActualValueSamples samples;
        EXPECT_TRUE(TActualValueFile::read(
            dataFolder() + "RunData/" + formatDateTime(u"yyyy-mm", run.PROCESS_START) + u'/' + run.LOGFILE,
            samples));
        return samples;
    }

    // Imports the protocol plain and enciphered; each import stores a run equal to the
    // original.
    void expectReadBack(const TRunInformation& stored, const QString& protocol)
    {
        const std::unique_ptr<TRunInformation> kept = stored.clone();
        const TRunInformation& original = *kept;
        QFile file(protocol);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray plain = file.readAll();
        QList<QByteArray> lines = plain.split('\n');
        lines.removeLast();
        for (QByteArray& line : lines)
            line.chop(1);
        const QString paths[] = {writeProtocol(QStringLiteral("plain.QXP"), plain),
                                 writeProtocol(QStringLiteral("enciphered.VXP"), writer->file(lines))};
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            forgetNewRuns();
            ASSERT_EQ(importOne(path), 0);
            const std::vector<qint64> after = newRunIds();
            ASSERT_EQ(after.size(), 1u);
            expectEqualRuns(*loadRun(after.back()), original);
        }
    }

    void expectEqualRuns(const TRunInformation& imported, const TRunInformation& original)
    {
        EXPECT_EQ(imported.INSTRUMENT_ID, original.INSTRUMENT_ID);
        EXPECT_EQ(imported.LOAD_USER_ID, original.LOAD_USER_ID);
        EXPECT_EQ(imported.UNLOAD_USER_ID, original.UNLOAD_USER_ID);
        EXPECT_EQ(imported.PRODUCT_ID, original.PRODUCT_ID);
        EXPECT_EQ(imported.RUN_RESULT_ID, original.RUN_RESULT_ID);
        EXPECT_EQ(seconds(imported.PROCESS_START), seconds(original.PROCESS_START));
        ASSERT_EQ(imported.getBagCount(), original.getBagCount());
        for (int i = 0; i < original.getBagCount(); ++i) {
            const TBagInformation& bag = *imported.getBag(i);
            const TBagInformation& expected = *original.getBag(i);
            EXPECT_EQ(bag.BARCODE, expected.BARCODE);
            EXPECT_EQ(bag.BAG_RESULT_ID, expected.BAG_RESULT_ID);
            ASSERT_EQ(bag.getFindingCount(), expected.getFindingCount());
            for (int f = 0; f < bag.getFindingCount(); ++f) {
                EXPECT_EQ(bag.getFinding(f)->BAG_RESULT_ID, expected.getFinding(f)->BAG_RESULT_ID);
                EXPECT_EQ(bag.getFinding(f)->COMMENT, expected.getFinding(f)->COMMENT);
            }
        }
        ASSERT_EQ(imported.getRunErrorCount(), original.getRunErrorCount());
        for (int i = 0; i < original.getRunErrorCount(); ++i) {
            EXPECT_EQ(imported.getRunError(i)->ERROR_CODE, original.getRunError(i)->ERROR_CODE);
            EXPECT_EQ(imported.getRunError(i)->ERROR_VALUE, original.getRunError(i)->ERROR_VALUE);
            EXPECT_EQ(seconds(imported.getRunError(i)->ERROR_TIME),
                      seconds(original.getRunError(i)->ERROR_TIME));
        }
        ASSERT_EQ(imported.getRunReviewCount(), original.getRunReviewCount());
        for (int i = 0; i < original.getRunReviewCount(); ++i) {
            EXPECT_EQ(imported.getRunReview(i)->REVIEW_CODE, original.getRunReview(i)->REVIEW_CODE);
            EXPECT_EQ(imported.getRunReview(i)->REVIEW_VALUE, original.getRunReview(i)->REVIEW_VALUE);
            EXPECT_EQ(seconds(imported.getRunReview(i)->REVIEW_TIME),
                      seconds(original.getRunReview(i)->REVIEW_TIME));
        }
        ASSERT_EQ(imported.getRunFindingCount(), original.getRunFindingCount());
        for (int i = 0; i < original.getRunFindingCount(); ++i) {
            EXPECT_EQ(imported.getRunFinding(i)->RUN_RESULT_ID, original.getRunFinding(i)->RUN_RESULT_ID);
            EXPECT_EQ(imported.getRunFinding(i)->COMMENT, original.getRunFinding(i)->COMMENT);
        }
        const TActualValueSamples samples = actualValues(imported);
        const TActualValueSamples expected = actualValues(original);
        ASSERT_EQ(samples.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seconds(samples[i].time), seconds(expected[i].time));
            EXPECT_EQ(samples[i].rpm, expected[i].rpm);
            EXPECT_EQ(samples[i].temperature, expected[i].temperature);
        }
    }

    const TDateTime start = encodeDateTime(2024, 3, 5, 9, 0, 0);
};

// Named by its IP address, with offsets as times.
TEST_F(RunFileRoundTrip, ANetworkRunReadsBackEqual)
{
    configureRunLog(0, 2);
    const qint64 instrument = networkInstrumentId();
    const TDownloadedRun entry =
        stoppedRun(7, productId("PRG001"), {{"=A9997123", bagResultId("BRC002")}, {"B-2", 0}}, start);
    QByteArray reply = runsReply({entry});
    reply.replace(R"("programId")", R"("userIdAtStart":)" + QByteArray::number(userId("USR001")) +
                                        R"(,"userIdAtUnload":)" + QByteArray::number(userId("USR002")) +
                                        R"(,"runResultCodeId":)" + QByteArray::number(runResultId("RRC001")) +
                                        R"(,"programId")");
    ASSERT_TRUE(RealtimeDataManager->storeRunsReply(reply, instrument));
    RealtimeDataManager->importDownloadedRuns(instrument);
    const TRunInformation* original = onlyNewRun();
    ASSERT_TRUE(original);
    ASSERT_GT(original->getRunReviewCount(), 0);
    expectReadBack(*original, onlyProtocol());
}

// Named by its serial number, with dates and times of day, findings given to a bag and the run.
TEST_F(RunFileRoundTrip, AFieldbusRunWithFindingsReadsBackEqual)
{
    configureRunLog(3, 0);
    const qint64 instrument = InstrumentManager->getInstrumentIdByBusAddress(1);
    const qint64 key = RunManager->createRun();
    RunManager->setInstrumentId(instrument, key);
    RunManager->setLoadingUserByBarcode(QStringLiteral("USR003"), key);
    RunManager->setProductByBarcode(QStringLiteral("PRG002"), key);
    RunManager->addBag(QStringLiteral("=A99971234567800"), key);
    RunManager->addBag(QStringLiteral("12345678"), key);
    RunManager->setBagResultByBarcode(QStringLiteral("12345678"), QStringLiteral("BRC004"), key);
    RunManager->setRunResultByBarcode(QStringLiteral("RRC003"), key);
    RunManager->setProcessStart(start, key);
    RunManager->setProcessEnd(start + encodeTime(0, 12, 0), key);
    RunManager->addRunError(30, 0, start + encodeTime(0, 2, 0), key);
    RunManager->addRunReview(12, 250, start + encodeTime(0, 5, 7), key);
    RunManager->addRunReview(3, -4, start + encodeTime(0, 6, 0), key);
    TBagFindingInformation bagFinding;
    bagFinding.COMMENT = QStringLiteral("Beutel undicht");
    ASSERT_TRUE(RunManager->addBagFindingByBarcode(QStringLiteral("=A99971234567800"),
                                                   QStringLiteral("BRC001"), bagFinding, key));
    TRunFindingInformation runFinding;
    runFinding.COMMENT = QStringLiteral("geprüft");
    ASSERT_TRUE(RunManager->addRunFindingByBarcode(QStringLiteral("RRC002"), runFinding, key));
    // Plateaus are kept as their first and last entry.
    const TActualValueSamples samples{{start, 0, std::nullopt, 20},
                                      {start + encodeTime(0, 1, 0), 0, std::nullopt, 20},
                                      {start + encodeTime(0, 3, 10), 4000, std::nullopt, 19},
                                      {start + encodeTime(0, 9, 50), 4000, std::nullopt, 18},
                                      {start + encodeTime(0, 11, 0), 0, std::nullopt, 18}};
    QString path;
    ASSERT_TRUE(
        TActualValueFile(ConfigurationHandler->getRunDataDirectory()).write(u'F', 1, start, samples, path));
    RunManager->setActualValueFileName(QFileInfo(path).fileName(), key);
    const qint64 id = RunManager->storeRun(key);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(AsciiExportHandler->exportRunToRunFile(id));
    expectReadBack(*loadRun(id), onlyProtocol());
}

// A fieldbus run keeps its start to a fraction of a second, and its protocol the minute of
// the start rounded to the second, here the next minute; an error raised before that minute
// stands in it with offset 0 or as a time of day that the import puts on the next day.  Read
// back in, under every kind of time stamp, the protocol is found to be the stored run's.
TEST_F(RunFileRoundTrip, AFieldbusRunReadBackIsTheStoredRun)
{
    for (int style = 0; style <= 3; ++style) {
        SCOPED_TRACE(style);
        configureRunLog(style, 0);
        const TDateTime processStart = start + encodeTime(style, 5, 59) + 0.7 / 86400.0;
        const qint64 key = RunManager->createRun();
        RunManager->setInstrumentId(InstrumentManager->getInstrumentIdByBusAddress(1), key);
        RunManager->setProductByBarcode(QStringLiteral("PRG002"), key);
        RunManager->addBag(QStringLiteral("L%1").arg(style), key);
        RunManager->setProcessStart(processStart, key);
        RunManager->setProcessEnd(processStart + encodeTime(0, 12, 0), key);
        RunManager->addRunError(30, 0, processStart + 60.5 / 86400.0, key);
        // Raised while the bags were loaded, before the start's minute.
        RunManager->addRunError(31, 0, processStart - 50.0 / 86400.0, key);
        RunManager->addRunReview(12, 250, processStart + encodeTime(0, 5, 7), key);
        const qint64 id = RunManager->storeRun(key);
        ASSERT_NE(id, 0);
        ASSERT_TRUE(AsciiExportHandler->exportRunToRunFile(id));
        RunManager->releaseRun(id);
        const std::vector<qint64> stored = newRunIds();
        const QString protocol = onlyProtocol();

        EXPECT_EQ(importOne(protocol), 0);
        EXPECT_EQ(newRunIds(), stored);
        EXPECT_TRUE(QFileInfo::exists(importFolder() + QFileInfo(protocol).fileName()));
        ASSERT_TRUE(QFile::remove(protocol));
    }
}

// An older protocol's samples without temperatures are kept without them, and the run's
// protocol carries them so: read in again, they are the same samples.
TEST_F(RunFileRoundTrip, ARunReadInWithoutTemperaturesExportsItsValues)
{
    configureRunLog(0, 0);
    const QString older =
        writePlain(QStringLiteral("aelter.QXP"),
                   {QStringLiteral("<P>"), QStringLiteral("X;00000001;-;-;PRG001;B001;010520231405"),
                    QStringLiteral("<I>"), QStringLiteral("x;1000"), QStringLiteral("x;1500"),
                    QStringLiteral("<F>"), QStringLiteral("00'05'30;E-12;Unwucht")});
    ASSERT_EQ(importOne(older), 0);
    const TRunInformation* imported = onlyNewRun();
    ASSERT_TRUE(imported);
    const qint64 id = imported->ID;
    ASSERT_TRUE(AsciiExportHandler->exportRunToRunFile(id));
    QFile exported(onlyProtocol());
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = exported.readAll().split('\n');
    const qsizetype values = lines.indexOf("<I>\r");
    ASSERT_GE(values, 0);
    EXPECT_EQ(lines.mid(values + 1, 3), (QList<QByteArray>{"00'00'00;1000\r", "00'00'10;1500\r", "<F>\r"}));

    const TActualValueSamples before = actualValues(*loadRun(id));
    forgetNewRuns();
    ASSERT_EQ(importOne(onlyProtocol()), 0);
    const TActualValueSamples after = actualValues(*onlyNewRun());
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seconds(after[i].time), seconds(before[i].time));
        EXPECT_EQ(after[i].rpm, before[i].rpm);
        EXPECT_FALSE(after[i].temperature);
    }
}

} // namespace
