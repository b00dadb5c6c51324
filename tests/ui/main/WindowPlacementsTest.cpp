// Where the main window comes back at a start: the stored place, unless it cannot be
// reached on the screen.
#include "ui/main/WindowPlacements.h"

#include <gtest/gtest.h>

namespace {

// The screen is 1600 by 1000; going by the cases, a placement's first value is its top and the
// second its left. A left of 1550 with width 716 comes back as 1600 - 716 = 884, a top of 1400
// with height 533 as 1000 - 533 = 467, and a top of -20 as 0.
TEST(WindowPlacements, APlaceOffTheScreenIsBroughtBackOntoIt)
{
    const QRect screen(0, 0, 1600, 1000);
    const struct
    {
        const char* name;
        TWindowPlacement stored;
        TWindowPlacement restored;
    } cases[] = {
        {"on the screen", {50, 50, 1000, 700, 0}, {50, 50, 1000, 700, 0}},
        {"larger than the screen, its top on it", {0, 0, 2000, 1200, 0}, {0, 0, 2000, 1200, 0}},
        {"most of it off to the right", {100, 1550, 716, 533, 0}, {100, 884, 716, 533, 0}},
        {"title bar above the screen", {-20, 300, 716, 533, 2}, {0, 300, 716, 533, 2}},
        {"below the screen", {1400, 300, 716, 533, 0}, {467, 300, 716, 533, 0}},
        {"on a screen to the left that is gone", {100, -1700, 716, 533, 0}, {100, 0, 716, 533, 0}},
        {"larger than the screen and off it", {-300, 200, 2000, 1200, 0}, {0, 0, 2000, 1200, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Width and height come back as stored even where they exceed the screen, and the state
        // passes through unchanged, as the case with state 2 shows.
        const TWindowPlacement restored = placementOnScreen(c.stored, screen);
        EXPECT_EQ(restored.top, c.restored.top);
        EXPECT_EQ(restored.left, c.restored.left);
        EXPECT_EQ(restored.width, c.restored.width);
        EXPECT_EQ(restored.height, c.restored.height);
        EXPECT_EQ(restored.state, c.restored.state);
    }
}

} // namespace
