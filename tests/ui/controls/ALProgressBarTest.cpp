/*
 * Checks the progress bar's defaults, the pixels it paints, its position text and its gradient
 * helper. Tests set a bar up through setters and then read the pixels back from grab(), so each
 * expectation is traced from size, border and range down to single coordinates. With a 1-pixel
 * border, the inner bar of a widget W pixels wide runs from x = 1 to x = W - 2. The
 * position-out-of-range test counts paint events through an event filter to show that rejected
 * positions trigger no repaint.
 */
#include "ui/main/ALProgressBar.h"
#include "ui/main/WindowsColors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor bar = Qt::green;
const QColor empty = Qt::blue;

// A one-colour bar without text, so that every pixel tells bar from background.
void plainBar(TALProgressBar& progress, int width, int height)
{
    // With the setters below, each pixel is either exactly bar or exactly empty, so pixel reads
    // can use plain equality.
    progress.resize(width, height);
    progress.setBarColorStyle(TBarColorStyle::cs1Color);
    progress.setBarColor1(bar);
    progress.setBackgroundColor(empty);
    progress.setShowPosText(false);
}

QColor pixel(TALProgressBar& progress, int x, int y)
{
    // grab() renders the widget afresh on each call, so every read reflects the state set just
    // before it, even for a widget that was never shown.
    return progress.grab().toImage().pixelColor(x, y);
}

// Counts the paints that reach a widget.
class TPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false lets the paint event go on to the widget; the filter only counts it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST(ALProgressBar, StartsWithTheDefaultsOfANewBar)
{
    TALProgressBar progress;
    EXPECT_EQ(progress.size(), QSize(200, 20));
    EXPECT_EQ(progress.position(), 0);
    EXPECT_EQ(progress.min(), 0);
    EXPECT_EQ(progress.max(), 100);
    EXPECT_EQ(progress.direction(), TProgressDirection::pdLeftToRight);
    EXPECT_EQ(progress.barColorStyle(), TBarColorStyle::cs3Colors);
    EXPECT_EQ(progress.barColor1(), windowsColor(0x008000));
    EXPECT_EQ(progress.barColor2(), windowsColor(0x00FFFF));
    EXPECT_EQ(progress.barColor3(), windowsColor(0x0000FF));
    EXPECT_TRUE(progress.showBorder());
    EXPECT_TRUE(progress.showPosText());
    EXPECT_FALSE(progress.percentage());
}

TEST(ALProgressBar, HalfABarWithBorderFillsHalfTheInnerWidth)
{
    TALProgressBar progress;
    plainBar(progress, 202, 20);
    progress.setPosition(50);
    EXPECT_EQ(progress.filledLength(), 100);
    EXPECT_EQ(pixel(progress, 1, 10), bar);
    EXPECT_EQ(pixel(progress, 100, 10), bar);
    EXPECT_EQ(pixel(progress, 101, 10), empty);
    EXPECT_EQ(pixel(progress, 200, 10), empty);
    // The border: shadow at the top and left, highlight at the bottom and right.
    EXPECT_EQ(pixel(progress, 0, 0).rgb(), progress.borderColor1().rgb());
    EXPECT_EQ(pixel(progress, 201, 19).rgb(), progress.borderColor2().rgb());
}

TEST(ALProgressBar, EachDirectionFillsFromItsOwnEnd)
{
    struct TCase
    {
        const char* name;
        TProgressDirection direction;
        QPoint filled;
        QPoint unfilled;
    };
    // 25 of 100 on a 102 x 102 bar with border: 25 of the 100 inner pixels are filled.
    const TCase cases[] = {
        {"left to right", TProgressDirection::pdLeftToRight, {25, 50}, {26, 50}},
        {"right to left", TProgressDirection::pdRightToLeft, {76, 50}, {75, 50}},
        {"bottom to top", TProgressDirection::pdBottomToTop, {50, 76}, {50, 75}},
        {"top to bottom", TProgressDirection::pdTopToBottom, {50, 25}, {50, 26}},
    };
    // Each case uses a fresh bar, so the direction set by one case cannot carry over into the
    // next.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TALProgressBar progress;
        plainBar(progress, 102, 102);
        progress.setDirection(c.direction);
        // Inner pixels run 1..100 on both axes. Right to left fills x = 76..100 and bottom to top
        // fills y = 76..100, so 75 is the first unfilled pixel there. The other two directions
        // fill 1..25 and leave 26 unfilled.
        progress.setPosition(25);
        EXPECT_EQ(pixel(progress, c.filled.x(), c.filled.y()), bar);
        EXPECT_EQ(pixel(progress, c.unfilled.x(), c.unfilled.y()), empty);
    }
}

TEST(ALProgressBar, EmptyAtTheMinimumAndWithoutARange)
{
    TALProgressBar progress;
    plainBar(progress, 102, 20);
    EXPECT_EQ(progress.filledLength(), 0);
    EXPECT_EQ(pixel(progress, 1, 10), empty);
    // Min equal to max leaves a range of zero; the test expects an empty bar and no failure.
    progress.setMin(40);
    progress.setMax(40);
    progress.setPosition(40);
    EXPECT_EQ(progress.filledLength(), 0);
}

TEST(ALProgressBar, APositionOutsideTheRangeIsIgnoredAndNotPainted)
{
    TALProgressBar progress;
    progress.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
    TPaintCounter counter;
    progress.installEventFilter(&counter);
    progress.setPosition(30);
    // Flushes the repaint caused by the change to 30 before the counter is reset, so only later
    // paints are counted.
    QCoreApplication::processEvents();
    counter.paints = 0;
    // Both 150 and -1 lie outside 0..100. Setting 30 again repeats the current value, so none of
    // the three calls may repaint.
    progress.setPosition(150);
    progress.setPosition(-1);
    progress.setPosition(30);
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.position(), 30);
    EXPECT_EQ(counter.paints, 0);
    // A real change within the range must cause exactly one paint after the event loop runs.
    progress.setPosition(31);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

TEST(ALProgressBar, PositionTextWithPrefixSuffixAndPercentageOfTheMaximum)
{
    TALProgressBar progress;
    progress.setMax(200);
    progress.setMin(50);
    // Without percentage the raw position is shown: 100. With percentage it is 100 of the maximum
    // 200, so 50, not a share of the 50..200 range, which would give 33.
    progress.setPosition(100);
    progress.setPosTextPrefix(QStringLiteral("Stand "));
    progress.setPosTextSuffix(QStringLiteral(" %"));
    EXPECT_EQ(progress.positionText(), QStringLiteral("Stand 100 %"));
    progress.setPercentage(true);
    EXPECT_EQ(progress.positionText(), QStringLiteral("Stand 50 %"));
    // 1 of 8 is 12.5 %, which rounds to the even 12.
    progress.setMin(0);
    progress.setMax(8);
    progress.setPosition(1);
    EXPECT_EQ(progress.positionText(), QStringLiteral("Stand 12 %"));
    // Position 1 now lies above the maximum of 0, yet the text is still produced and shows 0 %.
    progress.setMax(0);
    EXPECT_EQ(progress.positionText(), QStringLiteral("Stand 0 %"));
}

TEST(ALProgressBar, ThreeColoursFromTheBottomUp)
{
    TALProgressBar progress;
    // 101 rows with no border put the bottom at y = 100, the middle at y = 50 and the top at y =
    // 0. A full bar shows colour 1, colour 2 and colour 3 exactly at these three rows.
    progress.resize(20, 101);
    progress.setShowBorder(false);
    progress.setShowPosText(false);
    progress.setDirection(TProgressDirection::pdBottomToTop);
    progress.setPosition(100);
    EXPECT_EQ(pixel(progress, 10, 100), progress.barColor1());
    EXPECT_EQ(pixel(progress, 10, 50), progress.barColor2());
    EXPECT_EQ(pixel(progress, 10, 0), progress.barColor3());
}

TEST(ALProgressBar, TwoColoursAcrossTheWholeBarAndAPictureInstead)
{
    TALProgressBar progress;
    // 11 columns put the ends at x = 0 and x = 10 and the middle at x = 5. Midway between black
    // and (100, 200, 250) is (50, 100, 125).
    progress.resize(11, 10);
    progress.setShowBorder(false);
    progress.setShowPosText(false);
    progress.setBarColorStyle(TBarColorStyle::cs2Colors);
    progress.setBarColor1(QColor(0, 0, 0));
    progress.setBarColor2(QColor(100, 200, 250));
    progress.setPosition(100);
    EXPECT_EQ(pixel(progress, 0, 5), QColor(0, 0, 0));
    EXPECT_EQ(pixel(progress, 5, 5), QColor(50, 100, 125));
    EXPECT_EQ(pixel(progress, 10, 5), QColor(100, 200, 250));

    QPixmap tile(3, 3);
    tile.fill(Qt::red);
    // Once a bitmap is set, it is painted instead of the colour gradient, so the far corner shows
    // the tile's red.
    progress.setBarBitmap(tile);
    EXPECT_EQ(pixel(progress, 10, 9), QColor(Qt::red));
}

TEST(ALProgressBar, AGradientLineOutsideItsSegmentIsARangeError)
{
    EXPECT_EQ(TALProgressBar::gradientColor(3, 5, QColor(0, 0, 0), QColor(8, 8, 8)), QColor(4, 4, 4));
    try {
        TALProgressBar::gradientColor(0, 5, Qt::black, Qt::white);
        FAIL() << "no range error";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "ColorIndex can't be less than 1 or greater than 5");
    }
    EXPECT_THROW(TALProgressBar::gradientColor(6, 5, Qt::black, Qt::white), std::range_error);
}
