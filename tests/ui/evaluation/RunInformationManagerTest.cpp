// What the run information window draws: the axes from their tables, the curves from the
// actual-value file, the reviews.
#include "tests/ui/evaluation/InformationRunFixture.h"

#include "ui/evaluation/RunInformationManagerClass.h"

namespace {

// The axis takes the first span that is not shorter than the run, so an exact fit is kept: 8
// minutes stays at 8, while 61 minutes takes 80. A run longer than the longest span, 1500, goes to
// 1800.
TEST(RunInformationAxes, TheTimeAxisTakesTheFirstSpanThatHoldsTheRun)
{
    struct TCase
    {
        const char* name;
        double minutes;
        double spanMinutes;
        int tickCount;
    };
    const TCase cases[] = {
        {"one sample", 0, 1, 5},
        {"seven minutes", 7, 8, 5},
        {"eight minutes", 8, 8, 5},
        {"just over an hour", 61, 80, 5},
        {"ninety minutes", 90, 90, 4},
        {"the longest span", 1500, 1500, 6},
        {"beyond the table", 1501, 1800, 6},
    };
    const TDateTime start = encodeDateTime(2024, 3, 5, 8, 0, 0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TAxisRange axis = TRunInformationManager::timeAxisFor(start, start + c.minutes * minute);
        EXPECT_DOUBLE_EQ(axis.minimum, start);
        // A tolerance is used because the axis ends are day fractions, and converting them back to
        // minutes is not exact.
        EXPECT_NEAR((axis.maximum - start) / minute, c.spanMinutes, 1e-4);
        EXPECT_EQ(axis.tickCount, c.tickCount);
    }
}

TEST(RunInformationAxes, TheSpeedAxisRoundsUpToAStepTimesAPowerOfTen)
{
    // The axis ends strictly above the highest speed: 1999 gives 2000, but 2000 gives 2500. 19999
    // gives 25000, and no speed at all gives 250.
    const std::pair<qint64, double> cases[] = {
        {4850, 5000}, {2000, 2500}, {1200, 1250}, {0, 250}, {1999, 2000}, {15000, 20000}, {19999, 25000},
    };
    for (const auto& [highest, maximum] : cases) {
        SCOPED_TRACE(highest);
        EXPECT_EQ(TRunInformationManager::speedAxisFor(highest), (TAxisRange{0, maximum, 11}));
    }
}

TEST(RunInformationAxes, TheTemperatureAxisCentresTheValues)
{
    struct TCase
    {
        qint64 lowest, highest;
        TAxisRange axis;
    };
    // The range is centred on the values: 4 to 22 becomes 3 to 23 around 13, and a single 22
    // becomes 17 to 27. At 500 the span jumps: 0 to 499 fits 0 to 500, but 0 to 500 becomes -250
    // to 750.
    const TCase cases[] = {
        {4, 22, {3, 23, 11}},   {22, 22, {17, 27, 11}},    {-5, 5, {-10, 10, 11}},
        {0, 499, {0, 500, 11}}, {0, 500, {-250, 750, 11}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.highest);
        EXPECT_EQ(TRunInformationManager::temperatureAxisFor(c.lowest, c.highest), c.axis);
    }
}

// Two columns over 0 to 2: the first gets a zig-zag of many points, the second a few.
TEST(RunInformationCurves, AThinnedCurveKeepsEachColumnsEndsAndExtremes)
{
    // Twenty points from 0 to 0.95 alternate between 10 and 11. Every fifth point from index 3 is
    // 90, and index 7 (x 0.35) is -4. Two more points lie in the second column.
    QList<QPointF> points;
    for (int i = 0; i < 20; ++i)
        points.append({i * 0.05, double(i % 5 == 3 ? 90 : i == 7 ? -4 : 10 + i % 2)});
    points.append({1.5, 7});
    points.append({1.9, 8});
    const QList<QPointF> thinned = TRunInformationManager::thinnedToColumns(points, 0, 2, 2);
    // The first column keeps its first point, its highest (the first 90, at 0.15), its lowest (-4)
    // and its last point (11 at 0.95). The second column holds only two points and keeps both.
    EXPECT_EQ(thinned, QList<QPointF>({{0, 10}, {0.15, 90}, {0.35, -4}, {0.95, 11}, {1.5, 7}, {1.9, 8}}));
    EXPECT_EQ(TRunInformationManager::thinnedToColumns(points.mid(0, 8), 0, 2, 2), points.mid(0, 8))
        << "no more points than the columns can show";
}

// The manager sits in an optional, so it can be built in SetUp after the base fixture provides
// RunManager, and destroyed before that fixture is torn down.
class RunInformationManagerTest : public TInformationRunFixture
{
protected:
    void SetUp() override
    {
        TInformationRunFixture::SetUp();
        information.emplace(*RunManager);
    }

    void TearDown() override
    {
        information.reset();
        TInformationRunFixture::TearDown();
    }

    // The run is stored with the given value content and opened. The result is whether the value
    // file could be opened, while a failure to open the run is only recorded.
    bool open(const QByteArray& values)
    {
        EXPECT_TRUE(manager().openRun(storeFieldbusRun(fieldbusStart, values)));
        return manager().openActualValueFile(ConfigurationHandler->getRunDataDirectory());
    }

    std::vector<qint32> speeds()
    {
        std::vector<qint32> values;
        for (const TRunGraphSample& sample : manager().getSamples())
            values.push_back(sample.speed);
        return values;
    }

    std::optional<TRunInformationManager> information;
    TRunInformationManager& manager() { return *information; }
};

// The first element decides the unit of every sample; an element with both speeds gives
// its RCF.
TEST_F(RunInformationManagerTest, TheFirstElementDecidesTheUnit)
{
    struct TCase
    {
        const char* name;
        QByteArray values;
        bool rcf;
        std::vector<qint32> speeds;
    };
    // With rcf first, the later rpm sample is still listed, with its raw value of 3000. A first
    // element without a temperature gives no sample, and isRcf stays false. An element with both
    // speeds yields its rcf, 1100.
    const TCase cases[] = {
        {"rcf first",
         R"([{"timestamp": "2024-03-05T08:01:00Z", "rcf": 900, "temperature": 4},
             {"timestamp": "2024-03-05T08:02:00Z", "rpm": 3000, "temperature": 4}])",
         true,
         {900, 3000}},
        {"first without temperature",
         R"([{"timestamp": "2024-03-05T08:01:00Z", "rcf": 900},
             {"timestamp": "2024-03-05T08:02:00Z", "rcf": 1000, "temperature": 4}])",
         false,
         {1000}},
        {"both speeds",
         R"([{"timestamp": "2024-03-05T08:01:00Z", "rpm": 3000, "rcf": 1100, "temperature": 4}])",
         true,
         {1100}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT stops the whole test at the first case whose file cannot be opened.
        ASSERT_TRUE(open(c.values));
        EXPECT_EQ(manager().isRcf(), c.rcf);
        EXPECT_EQ(speeds(), c.speeds);
    }
}

TEST_F(RunInformationManagerTest, NoSamplesFromAFileThatIsMissingMalformedOrWithoutUsableElement)
{
    // An empty content stands for no file, the second content breaks off inside an element, and
    // the third element has no speed at all.
    const std::pair<const char*, QByteArray> cases[] = {
        {"no file", {}},
        {"malformed", R"([{"timestamp": "2024-03-05T08:01:00Z", "rpm": )"},
        {"nothing usable", R"([{"timestamp": "2024-03-05T08:01:00Z", "temperature": 4}])"},
    };
    for (const auto& [name, values] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(open(values));
        EXPECT_TRUE(manager().getSamples().empty());
    }
    // An id that was never stored cannot be opened.
    EXPECT_FALSE(manager().openRun(999999));
}

TEST_F(RunInformationManagerTest, TheTemperatureKeepsItsValueUntilTheNextSample)
{
    ASSERT_TRUE(open(R"([{"timestamp": "2024-03-05T08:01:00Z", "rpm": 0, "temperature": 4},
                        {"timestamp": "2024-03-05T08:02:00Z", "rpm": 0, "temperature": 4},
                        {"timestamp": "2024-03-05T08:03:00Z", "rpm": 0, "temperature": 6}])"));
    const double t1 = fieldbusStart;
    const double t2 = t1 + minute;
    const double t3 = t2 + minute;
    const QList<QPointF> points = manager().temperaturePoints();
    // Three samples give four points: the temperature is held at 4 up to t3 and then rises to 6 at
    // the same time, while the unchanged value at t2 adds no extra point.
    ASSERT_EQ(points.size(), 4);
    const QList<QPointF> expected{{t1, 4}, {t2, 4}, {t3, 4}, {t3, 6}};
    for (qsizetype i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[i].x(), expected[i].x(), 1e-9);
        EXPECT_EQ(points[i].y(), expected[i].y());
    }
}

TEST_F(RunInformationManagerTest, AReviewShowsItsCodeTextAndDeviation)
{
    // Times are stored to six decimals of a day: these stay on their seconds.
    const TDateTime at = fieldbusStart + 11 * minute;
    ASSERT_TRUE(manager().openRun(storeFieldbusRun(
        fieldbusStart, {}, {{RunReviewMessageHandler->getReviewCode(6), -30, at}, {1, 0, at + 2 * minute}})));
    ASSERT_EQ(manager().getReviewCount(), 2);
    const QString format = QStringLiteral("dd.mm.yyyy hh:nn:ss");
    EXPECT_EQ(manager().reviewTexts(0, format),
              QStringList({"05.03.2024 08:12:00", "F-16", "Laufzeitfehler", "-30 s"}));
    EXPECT_EQ(manager().reviewTexts(1, format),
              QStringList({"05.03.2024 08:14:00", "F-01", "Bedienereingriff <Stop>", ""}));
    // The stored time comes back rounded to six decimals of a day, so it is compared with the
    // rounded value.
    EXPECT_DOUBLE_EQ(manager().getReviewTime(1), roundTo6Decimals(at + 2 * minute));
}

} // namespace
