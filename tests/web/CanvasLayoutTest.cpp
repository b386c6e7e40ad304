/*
 * Checks where the canvas sits in the browser's viewport and how many pixels it draws. An expected
 * layout reads as left, top, width and height in CSS pixels, then the drawing width and height.
 */
#include "app/web/CanvasLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace app {
namespace {

TEST(CanvasLayoutTest, PortraitFillsWiderGetsA916ColumnAndPixelsStopAtTheReferenceWidth) {
    struct Case {
        const char* what;
        double width, height, ratio;
        CanvasLayout expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // At 3x, 390 * 3 = 1170 is capped at 1080, and the height follows: 844 * 1080 / 390 = 2337.
    // The desktop column is 1080 * 9 / 16 = 607.5 wide, starts at (1920 - 607.5) / 2 = 656.25 and
    // draws 608 pixels.
    const Case cases[] = {
        {"the test phone", 540, 960, 1, {0, 0, 540, 960, 540, 960}},
        {"a phone at 3x: 1080 pixels wide, not 1170", 390, 844, 3, {0, 0, 390, 844, 1080, 2337}},
        {"a phone at 2x keeps its own density", 360, 780, 2, {0, 0, 360, 780, 720, 1560}},
        {"a desktop window: a centred column", 1920, 1080, 1, {656.25, 0, 607.5, 1080, 608, 1080}},
        {"a wide window at 2x: the column at 1080 pixels wide",
         2000,
         1000,
         2,
         {1000 - 281.25, 0, 562.5, 1000, 1080, 1920}},
        {"exactly 9:16", 900, 1600, 1, {0, 0, 900, 1600, 900, 1600}},
        {"a ratio below 1 counts as 1", 540, 960, 0.5, {0, 0, 540, 960, 540, 960}},
        {"a ratio that is not a number counts as 1", 540, 960, nan, {0, 0, 540, 960, 540, 960}},
        {"no viewport yet", 0, 0, 1, {0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LayOutCanvas(c.width, c.height, c.ratio), c.expected);
    }
}

}  // namespace
}  // namespace app
