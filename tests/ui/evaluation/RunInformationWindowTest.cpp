// The run information window on a stored fieldbus run: its graph's axes, curves and marker,
// its reviews, and how it lets go of the run.
#include "tests/ui/evaluation/InformationRunFixture.h"

#include "tests/support/HeldDatabaseLock.h"
#include "tests/support/WindowPictures.h"

#include "data/DatabaseHandlerClass.h"
#include "ui/evaluation/RunInformationWindow.h"
#include "ui/main/WindowsColors.h"

#include <QDir>
#include <QTest>

namespace {

class RunInformationWindowTest : public TInformationRunFixture
{
protected:
    void TearDown() override
    {
        window.reset();
        TInformationRunFixture::TearDown();
    }

    TWndRunInformation& open(qint64 runId)
    {
        window = std::make_unique<TWndRunInformation>(nullptr, *RunManager);
        window->prepareWindowContent(runId);
        window->show();
        return *window;
    }

    void clickReview(int row)
    {
        QTableWidget* grid = window->HGReviewList;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row - 1, 2)).center());
    }

    TColor reviewColour(int row) const
    {
        return windowsColorValue(window->HGReviewList->item(row - 1, 0)->background().color());
    }

    std::unique_ptr<TWndRunInformation> window;
};

TEST_F(RunInformationWindowTest, AFieldbusRunIsDrawnOnItsAxesAndAReviewMarksItsTime)
{
    const TDateTime reviewTime = fieldbusStart + 11 * minute;
    const qint64 run = storeFieldbusRun(fieldbusStart, golden("FieldbusRun.log"),
                                        {{16, -30, reviewTime}, {1, 0, fieldbusStart + 13 * minute}});
    TWndRunInformation& information = open(run);

    EXPECT_FALSE(information.PanNoGraphics->isVisible());
    EXPECT_EQ(information.PanLeftAxisUnit->text(), QStringLiteral("Upm"));
    EXPECT_EQ(information.PanRightAxisUnit->text(), QStringLiteral("°C"));
    // Twelve minutes fit the 15-minute span in three intervals; 4000 rpm the axis to 5000;
    // 22 to 23 °C a span of 10 around them.
    QValueAxis* time = information.BottomAxis;
    EXPECT_DOUBLE_EQ(time->min(), fieldbusStart);
    EXPECT_NEAR(time->max(), fieldbusStart + 15 * minute, 1e-7);
    EXPECT_EQ(time->tickCount(), 4);
    EXPECT_TRUE(time->isGridLineVisible());
    EXPECT_EQ(information.timeAxisLabels(), QStringList({"05.03.2024 08:01:00", "05.03.2024 08:06:00",
                                                         "05.03.2024 08:11:00", "05.03.2024 08:16:00"}));
    EXPECT_EQ(information.LeftAxis->min(), 0);
    EXPECT_EQ(information.LeftAxis->max(), 5000);
    EXPECT_EQ(information.LeftAxis->tickCount(), 11);
    EXPECT_TRUE(information.LeftAxis->isGridLineVisible());
    EXPECT_EQ(information.RightAxis->min(), 18);
    EXPECT_EQ(information.RightAxis->max(), 28);
    EXPECT_EQ(information.RightAxis->tickCount(), 11);
    EXPECT_FALSE(information.RightAxis->isGridLineVisible());

    // The speed per sample on the left axis; the temperature as a step on the right one.
    QList<QPointF> speeds = information.SpeedLine->points();
    ASSERT_EQ(speeds.size(), 6);
    EXPECT_EQ(speeds[1].y(), 4000);
    EXPECT_EQ(information.SpeedLine->attachedAxes(), (QList<QAbstractAxis*>{time, information.LeftAxis}));
    const QList<QPointF> temperatures = information.TempLine->points();
    ASSERT_EQ(temperatures.size(), 7);
    EXPECT_NEAR(temperatures[3].x(), fieldbusStart + 10 * minute, 1e-7);
    EXPECT_EQ(temperatures[3].y(), 22);
    EXPECT_EQ(temperatures[4].y(), 23);
    EXPECT_EQ(information.TempLine->attachedAxes(), (QList<QAbstractAxis*>{time, information.RightAxis}));
    EXPECT_EQ(windowsColorValue(information.SpeedLine->pen().color()), 0x8B5400);
    EXPECT_EQ(windowsColorValue(information.TempLine->pen().color()), 0x3431EE);

    // The reviews in the run's order.
    EXPECT_FALSE(information.PanNoReview->isVisible());
    EXPECT_EQ(information.HGReviewList->item(0, 1)->text(), QStringLiteral("F-16"));
    EXPECT_EQ(information.HGReviewList->item(0, 3)->text(), QStringLiteral("-30 s"));
    EXPECT_EQ(information.HGReviewList->item(1, 2)->text(), QStringLiteral("Bedienereingriff <Stop>"));
    EXPECT_EQ(information.HGReviewList->item(2, 0)->text(), QString());

    // A click on a review marks its time across the speed axis; a click on it again, or
    // below the reviews, does not keep it.
    EXPECT_FALSE(information.LineMarker->isVisible());
    clickReview(1);
    EXPECT_EQ(information.getSelectedReview(), 1);
    ASSERT_TRUE(information.LineMarker->isVisible());
    const QList<QPointF> marker = information.LineMarker->points();
    ASSERT_EQ(marker.size(), 2);
    EXPECT_DOUBLE_EQ(marker[0].x(), roundTo6Decimals(reviewTime));
    EXPECT_EQ(marker[0].x(), marker[1].x());
    EXPECT_EQ(std::pair(marker[0].y(), marker[1].y()), std::pair(0.0, 5000.0));
    EXPECT_EQ(windowsColorValue(information.LineMarker->pen().color()), 0x97E4F9);
    EXPECT_EQ(information.LineMarker->pen().width(), 5);
    EXPECT_EQ(reviewColour(1), 0x97E4F9);
    EXPECT_EQ(reviewColour(2), 0xFFFFFF);
    saveWindowPicture(information);

    clickReview(5);
    EXPECT_EQ(information.getSelectedReview(), 1);
    clickReview(1);
    EXPECT_FALSE(information.LineMarker->isVisible());
    EXPECT_EQ(reviewColour(1), 0xFFFFFF);
}

TEST_F(RunInformationWindowTest, WithoutValuesOrReviewsBothPanelsCoverTheirPlaces)
{
    TWndRunInformation& information = open(storeFieldbusRun(fieldbusStart, {}));
    EXPECT_TRUE(information.PanNoGraphics->isVisible());
    EXPECT_EQ(information.PanNoGraphics->text(), QStringLiteral("Keine Istwerte für die Ausgabe vorhanden"));
    EXPECT_TRUE(information.PanNoReview->isVisible());
    EXPECT_EQ(information.PanNoReview->text(), QStringLiteral("Kein Überwachungsfehler"));
    EXPECT_FALSE(information.HGReviewList->isEnabled());
    saveWindowPicture(information);
}

// A run opened while another connection holds the lock that keeps readers out: the window
// says that the database is busy where the values and the reviews would be, never that the
// run has none.  Opened again once the lock is gone, it shows them.
TEST_F(RunInformationWindowTest, UnderTheLockTheWindowSaysTheDatabaseIsBusyNotThatTheRunHasNothing)
{
    const qint64 run =
        storeFieldbusRun(fieldbusStart, golden("FieldbusRun.log"), {{16, -30, fieldbusStart + 11 * minute}});
    {
        const THeldDatabaseLock lock(databaseFile(), THeldDatabaseLock::TKind::Exclusive);
        ASSERT_TRUE(lock.isHeld());
        const TLockWaitScope briefWait(*DatabaseHandler, 250);
        TWndRunInformation& information = open(run);
        const QString busy = QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt");
        EXPECT_TRUE(information.PanNoGraphics->isVisible());
        EXPECT_EQ(information.PanNoGraphics->text(), busy);
        EXPECT_TRUE(information.PanNoReview->isVisible());
        EXPECT_EQ(information.PanNoReview->text(), busy);
        saveWindowPicture(information, QStringLiteral("locked"));
        information.BtnCloseWindowClick();
    }
    TWndRunInformation& information = open(run);
    EXPECT_FALSE(information.PanNoGraphics->isVisible());
    EXPECT_FALSE(information.PanNoReview->isVisible());
    EXPECT_EQ(information.HGReviewList->item(0, 1)->text(), QStringLiteral("F-16"));
}

// The value file's name comes from the database: a path in it leads to no file of the run's
// folder, and nothing is drawn from where it points.
TEST_F(RunInformationWindowTest, AValueFileNameWithAPathIsNotFollowed)
{
    const QString runData = ConfigurationHandler->getRunDataDirectory();
    // The month's folder holds the month's other runs.
    ASSERT_TRUE(QDir().mkpath(TActualValueFile(runData).getFolder(fieldbusStart)));
    const QString outside = QFileInfo(runData + "../outside").absoluteFilePath();
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile planted(outside + "/planted.log");
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(golden("FieldbusRun.log"));
    planted.close();
    for (const QString& name : {QStringLiteral("../../outside/planted.log"), planted.fileName()}) {
        SCOPED_TRACE(name.toStdString());
        const qint64 key = RunManager->createRun();
        RunManager->setInstrumentId(instrument(QStringLiteral("00000001")), key);
        RunManager->addBag(QStringLiteral("41220001"), key);
        RunManager->setProcessStart(fieldbusStart, key);
        RunManager->setActualValueFileName(name, key);
        const qint64 run = RunManager->storeRun(key);
        ASSERT_NE(run, 0);
        RunManager->releaseRun(run);

        TWndRunInformation& information = open(run);
        EXPECT_TRUE(information.PanNoGraphics->isVisible());
        EXPECT_TRUE(information.SpeedLine->points().isEmpty());
        information.BtnCloseWindow->click();
    }
}

// The run is the run manager's while the window shows it, however the window ends.
TEST_F(RunInformationWindowTest, ClosingTheWindowReleasesTheRun)
{
    const qint64 run = storeFieldbusRun(fieldbusStart, golden("FieldbusRun.log"));
    TWndRunInformation& information = open(run);
    EXPECT_NE(RunManager->findRun(run), nullptr);
    // The title bar's close does not end it.
    EXPECT_FALSE(information.close());
    EXPECT_TRUE(information.isVisible());
    EXPECT_NE(RunManager->findRun(run), nullptr);
    information.BtnCloseWindow->click();
    EXPECT_EQ(information.result(), QDialog::Accepted);
    EXPECT_EQ(RunManager->findRun(run), nullptr);

    // Escape ends it as "Schließen" does.
    TWndRunInformation& escaped = open(run);
    EXPECT_NE(RunManager->findRun(run), nullptr);
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.isVisible());
    EXPECT_EQ(escaped.result(), QDialog::Accepted);
    EXPECT_EQ(RunManager->findRun(run), nullptr);

    open(run);
    EXPECT_NE(RunManager->findRun(run), nullptr);
    window->reject();
    EXPECT_EQ(RunManager->findRun(run), nullptr);
}

// A steady run of so many minutes at 4000 rpm, sampled every 10 s.
QByteArray steadyRun(TDateTime start, int minutes)
{
    TActualValueSamples samples;
    for (int second = 0; second <= minutes * 60; second += 10) {
        TActualValueEntry sample;
        sample.time = start + second / 86400.0;
        sample.rpm = 4000;
        sample.temperature = 22;
        samples.push_back(sample);
    }
    return TActualValueFile::buildContent(samples);
}

TEST_F(RunInformationWindowTest, TimeLabelsOfShortAndLongRunsDoNotRunIntoEachOther)
{
    const struct
    {
        const char* name;
        int minutes;
    } runs[] = {{"10min", 10}, {"3h", 180}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        TWndRunInformation& information =
            open(storeFieldbusRun(fieldbusStart, steadyRun(fieldbusStart, run.minutes)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&information));
        const std::vector<QRectF> boxes = information.timeAxisLabelBoxes();
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(information.timeAxisLabels().front(), QStringLiteral("05.03.2024 08:01:00"));
        for (std::size_t i = 1; i < boxes.size(); ++i)
            EXPECT_LT(boxes[i - 1].right(), boxes[i].left())
                << "labels " << i << " and " << i + 1 << " touch";
        saveWindowPicture(information, QLatin1String(run.name));
    }
}

} // namespace
