// The report's lines of a stored run, its actual values and the formats of its values,
// without a printer.
#include "tests/ui/evaluation/RunReportFixture.h"

#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "ui/evaluation/RunReportDataClass.h"

#include <QDir>
#include <QFile>

namespace {

using Line = TRunReportData::Line;

// Every test collects into the single data member, which is built on the fixture's clock, so the
// print date and time lines can be compared with clock.now().
class RunReportData : public TRunReportFixture
{
protected:
    // The report data of the stored run, as the print job collects it.
    const TRunReportData& collect(qint64 runId)
    {
        // The run has to be loaded in the run manager while its report lines and actual values are
        // read, and it is let go again afterwards, as storeFieldbusRun leaves it. The same data
        // object is returned on each call, so a reference kept from an earlier call sees what a
        // later call collected.
        EXPECT_TRUE(RunManager->loadStoredRun(runId));
        data.collectReportData(runId);
        data.loadActualValues(runId);
        RunManager->releaseRun(runId);
        return data;
    }

    // The actual-value file of a run, written by hand.
    void writeValueFile(qint64 runId, const QByteArray& content) const
    {
        // The run is loaded only to learn its actual-value file name. The folder is derived from
        // processStart, and mkpath creates it for a run that was stored without samples.
        ASSERT_TRUE(RunManager->loadStoredRun(runId));
        const QString folder =
            TActualValueFile(ConfigurationHandler->getRunDataDirectory()).getFolder(processStart);
        QDir().mkpath(folder);
        QFile file(folder + RunManager->getActualValueFileName(runId));
        RunManager->releaseRun(runId);
        // WriteOnly truncates an existing file, so each call replaces the whole content that an
        // earlier call wrote.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TRunReportData data{clock};
};

TEST_F(RunReportData, EveryLineOfAFieldbusRunComesFromTheRunAndItsReferences)
{
    logOnAdministrator();
    // One error (5), one review (12) and the ten-minute samples, so the error, review and
    // actual-value lines are all filled.
    const qint64 runId = storeFieldbusRun({.errors = {5}, .reviews = {12}, .samples = tenMinuteRun(processStart)});
    const QString& dateFormat = RegistryHandler->getFormatDate();
    const QString& timeFormat = RegistryHandler->getFormatTime();
    QString errorText;
    // The error text depends on the device type of instrument 00000001, so it is looked up the
    // same way rather than written out. The later check that it is not empty keeps the message
    // line's comparison from passing on a bare code.
    DeviceErrorMessageHandler->getErrorMessageForDeviceType(5, errorText, [] {
        TInstrumentInformation bus;
        bus.ID = instrument(QStringLiteral("00000001"));
        EXPECT_TRUE(DatabaseHandler->getInstrument(bus));
        return bus.DEVICETYPE_ID;
    }());

    const TRunReportData& report = collect(runId);
    // This run gives 121 lines, and only the indices listed below are compared. Bags take 12 to 27
    // and their results start at 28. Errors and reviews take 60 to 69, and the run result starts
    // at 70.
    ASSERT_EQ(report.reportLines().size(), 121);
    const std::vector<std::pair<int, QString>> expected = {
        {Line::printDate, formatDateTime(dateFormat, clock.now())},
        {Line::printTime, formatDateTime(timeFormat, clock.now())},
        {Line::runId, QString::number(runId)},
        {Line::processStartDate, formatDateTime(dateFormat, processStart)},
        {Line::processStartTime, formatDateTime(timeFormat, processStart)},
        {Line::instrument, QStringLiteral("00000001")},
        {6, QStringLiteral("USR001")},
        {7, QStringLiteral("Jonas Becker")},
        {8, QStringLiteral("USR002")},
        {9, QStringLiteral("Miriam Conrad")},
        {10, QStringLiteral("PRG002")},
        {11, QStringLiteral("Vollblut, Trennung in Plasma und Erythrozyten")},
        {12, QStringLiteral("BAG-0001")},
        {13, QStringLiteral("BAG-0002")},
        {14, QStringLiteral(" ")},
        {28, QStringLiteral("BRC001")},
        {29, QStringLiteral("-")},
        {44, QStringLiteral("-")},
        {45, QStringLiteral("-")},
        {60, QStringLiteral("E-05,") + errorText},
        {61, QStringLiteral("F-12,Drehzahlfehler")},
        {62, QStringLiteral(" ")},
        {70, QStringLiteral("RRC001")},
        {71, QStringLiteral("Lauf ohne Beanstandung")},
        {72, QStringLiteral("-")},
        {73, QStringLiteral("-")},
        {74, QStringLiteral("9")},
        {75, QStringLiteral("4")},
        {76, QStringLiteral("4000Upm")},
        {78, QStringLiteral("00:10:00")},
        {81, QStringLiteral("22°C")},
        {86, QStringLiteral("Velocor K4")},
        {88, QStringLiteral("3149")},
        {89, QStringLiteral("8205")},
        {90, QStringLiteral("5 min")},
        {91, QStringLiteral("+2 °C")},
        {92, QStringLiteral("+(10Upm + 2%)")},
        {93, QStringLiteral("+(10Upm + 1%)")},
        {96, QStringLiteral("5 min")},
        {98, QStringLiteral(" ")},
        {99, QStringLiteral("-2 °C")},
        {100, QStringLiteral("-(20Upm + 2%)")},
        {101, QStringLiteral("-(10Upm + 1%)")},
        {104, QStringLiteral(" ")},
        {105, QStringLiteral("-2 °C")},
        {106, QStringLiteral("Ausdruck erstellt von System Administrator")},
        {107, QString()},
        {120, QStringLiteral(" ")},
    };
    // The index is streamed into each failure so that a mismatch names its line.
    for (const auto& [index, text] : expected)
        EXPECT_EQ(report.line(index), text) << "line " << index;
    EXPECT_FALSE(errorText.isEmpty());
    ASSERT_NE(report.getProduct(), nullptr);
    EXPECT_TRUE(report.getDeviceConfiguration().has_value());
}

TEST_F(RunReportData, MissingPartsOfARunLeaveMinusSignsAndBlanks)
{
    // Empty barcodes make storeFieldbusRun skip the loading user, the product and the run result,
    // and the bag list is emptied. The unloading user keeps its default.
    const qint64 runId = storeFieldbusRun({.loadingUser = {}, .product = {}, .runResult = {}, .bags = {}});
    const TRunReportData& report = collect(runId);
    // Without a loading user the unloading user is still there.
    for (const int index : {6, 7, 10, 11, 70, 71, 72, 73})
        EXPECT_EQ(report.line(index), QStringLiteral("-")) << "line " << index;
    EXPECT_EQ(report.line(8), QStringLiteral("USR002"));
    // With no errors or reviews, the first message line carries a fixed text instead of a minus
    // sign.
    EXPECT_EQ(report.line(60), QStringLiteral("Kein Überwachungsfehler"));
    for (const int index : {12, 28, 44, 74, 78, 86, 90, 99})
        EXPECT_EQ(report.line(index), QStringLiteral(" ")) << "line " << index;
    EXPECT_EQ(report.getProduct(), nullptr);
    // No samples were given, so no actual-value file was written and the sample list stays empty.
    EXPECT_TRUE(report.getSamples().empty());
    // Nobody is logged on.
    EXPECT_EQ(report.line(106), QStringLiteral("Ausdruck erstellt von "));
}

TEST_F(RunReportData, ErrorsComeBeforeReviewsAndTenLinesHoldThemButAllAreCounted)
{
    // Three errors and nine reviews are twelve events, more than the ten lines from 60 to 69 hold.
    // The errors come first, then the first seven reviews in the order given. Reviews 18 and 19
    // get no line but are still counted by getEventCount.
    const qint64 runId =
        storeFieldbusRun({.errors = {1, 2, 3}, .reviews = {10, 11, 12, 13, 14, 15, 16, 18, 19}});
    const TRunReportData& report = collect(runId);
    QStringList kinds;
    for (int index = 60; index < 70; ++index)
        kinds << report.line(index).left(4);
    EXPECT_EQ(kinds, QStringList({"E-01", "E-02", "E-03", "F-10", "F-11", "F-12", "F-13", "F-14", "F-15", "F-16"}));
    EXPECT_EQ(report.line(70), QStringLiteral("RRC001"));
    EXPECT_EQ(report.getEventCount(), 12);
}

TEST_F(RunReportData, BagsBeyondTheSixteenLinesAreCountedNotListed)
{
    TFieldbusRun run;
    run.bags.clear();
    // arg(k, 4, 10, '0') pads to four digits, so k = 7 gives BAG-0007 and k = 20 gives BAG-0020.
    for (int k = 1; k <= 20; ++k)
        run.bags.push_back({QStringLiteral("BAG-%1").arg(k, 4, 10, QLatin1Char('0'))});
    const TRunReportData& report = collect(storeFieldbusRun(run));
    // Sixteen bag lines start at 12, so 27 holds the sixteenth bag and 28 is already the first
    // result line. It shows a minus sign because these bags have no result.
    EXPECT_EQ(report.line(27), QStringLiteral("BAG-0016"));
    EXPECT_EQ(report.line(28), QStringLiteral("-"));
    EXPECT_EQ(report.getBagCount(), 20);
}

TEST_F(RunReportData, TheDeviceNameStyleNamesTheInstrument)
{
    // Each case pairs a device-name style and an instrument with the text the instrument line must
    // show. Style 2 shows a different form for each of the two instruments.
    const struct
    {
        std::int8_t style;
        QString instrument;
        QString shown;
    } cases[] = {
        {0, QStringLiteral("00000002"), QStringLiteral("00000002")},
        {1, QStringLiteral("00000002"), QStringLiteral("Velocor K4 Bus 2")},
        {2, QStringLiteral("00000002"), QStringLiteral("2")},
        {2, QStringLiteral("M200-0001"), QStringLiteral("127.0.0.1")},
        {3, QStringLiteral("00000002"), QStringLiteral(" ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // The configuration is changed before each run is stored and collected, so every case
        // reads its own style.
        reconfigure([&](TProgramConfiguration& configuration) { configuration.setDeviceNameStyle(c.style); });
        TFieldbusRun run;
        run.instrument = c.instrument;
        EXPECT_EQ(collect(storeFieldbusRun(run)).line(Line::instrument), c.shown);
    }
}

TEST_F(RunReportData, ValuesAreFormattedAsThePageShowsThem)
{
    // Hours do not wrap at a day: 90061 seconds are 25 h 1 min 1 s.
    EXPECT_EQ(TRunReportData::formatSecondsAsTime(90061), QStringLiteral("25:01:01"));
    EXPECT_EQ(TRunReportData::formatSecondsAsTime(600), QStringLiteral("00:10:00"));
    // The upper 16 bits are the mantissa in hundredths and the lower bits are the exponent,
    // printed with two digits. 205 and 12 give 2.05e12, and 150 and 7 give 1.50e07.
    EXPECT_EQ(TRunReportData::formatAceValue((205u << 16) | 12u), QStringLiteral("2.05e12"));
    EXPECT_EQ(TRunReportData::formatAceValue((150u << 16) | 7u), QStringLiteral("1.50e07"));
    EXPECT_EQ(TRunReportData::formatTemperature(-3), QStringLiteral("-3 °C"));
    // 359 is shown as 5, not 6, so the fraction is dropped rather than rounded.
    EXPECT_EQ(TRunReportData::formatMinutes(359), QStringLiteral("5 min"));
    EXPECT_EQ(TRunReportData::formatSpeedTolerance(100, 5), QStringLiteral("(100Upm + 5%)"));
}

TEST_F(RunReportData, ActualValuesCountFromTheFirstUsableSampleInItsUnit)
{
    const qint64 runId = storeFieldbusRun({.samples = tenMinuteRun(processStart)});
    // The first sample has no speed at all; the first usable one is in RCF, so all are.
    writeValueFile(runId, R"([
        {"timestamp": "2024-03-05T08:00:50Z", "temperature": 19},
        {"timestamp": "2024-03-05T08:01:00Z", "rcf": 100, "temperature": 20},
        {"timestamp": "2024-03-05T08:01:30Z", "rpm": 3000, "rcf": 2500, "temperature": 21},
        {"timestamp": "2024-03-05T08:02:00Z", "rpm": 4000, "temperature": 22}
    ])");
    const TRunReportData& report = collect(runId);
    // The first entry carries no speed and is dropped, which leaves three samples.
    ASSERT_EQ(report.getSamples().size(), 3u);
    EXPECT_FALSE(report.isRcf()) << "element 0 decides, and it carries neither unit";
    // Sample times count from the first usable entry at 08:01:00 and are day fractions, hence the
    // factor 86400: the 08:02:00 entry lies 60 seconds on.
    EXPECT_DOUBLE_EQ(report.getSamples()[0].time, 0);
    EXPECT_NEAR(report.getSamples()[2].time * 86400, 60, 1e-3);
    // This entry has both rpm 3000 and rcf 2500, so the unit chosen for the run decides which
    // value becomes the speed.
    EXPECT_EQ(report.getSamples()[1].speed, 2500);
    EXPECT_EQ(report.getSamples()[2].temperature, 22);

    // A file whose only entry gives rcf makes the run an RCF run.
    writeValueFile(runId, R"([{"timestamp": "2024-03-05T08:01:00Z", "rcf": 100, "temperature": 20}])");
    EXPECT_TRUE(collect(runId).isRcf());

    // A truncated array and an empty one both leave no samples.
    for (const QByteArray& unusable : {QByteArray("[{"), QByteArray("[]")}) {
        writeValueFile(runId, unusable);
        EXPECT_TRUE(collect(runId).getSamples().empty()) << unusable.constData();
    }
}

} // namespace
