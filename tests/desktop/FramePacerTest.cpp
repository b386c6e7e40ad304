#include "app/desktop/FramePacer.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Feeds the probe frames with this frame time, as a display (or the lack of one) would pace them.
void Probe(FramePacer& pacer, double frameSeconds) {
    for (int i = 0; i < FramePacer::kProbeFrames; ++i)
        pacer.WaitAfter(frameSeconds, -1);
}

TEST(FramePacerTest, SleepsOutTheTargetPeriodWithoutVsync) {
    struct Case {
        int target;
        double frame;
        double wait;
    } cases[] = {
        {-1, 0.005, 1.0 / 60 - 0.005},  // uncapped means 60
        {0, 0.005, 1.0 / 60 - 0.005},    {30, 0.010, 1.0 / 30 - 0.010},
        {120, 0.002, 1.0 / 120 - 0.002}, {60, 0.020, 0},  // a slow frame is not made slower
    };
    for (const Case& c : cases) {
        FramePacer pacer(false);
        EXPECT_NEAR(pacer.WaitAfter(c.frame, c.target), c.wait, 1e-9) << "target " << c.target;
    }
}

TEST(FramePacerTest, TrustsAWorkingVsyncAndCapsOnlyAnExplicitTarget) {
    FramePacer pacer(true);
    EXPECT_EQ(pacer.WaitAfter(0.016, 30), 0) << "no waiting while the swaps are measured";
    Probe(pacer, 1.0 / 60);
    EXPECT_TRUE(pacer.vsync());
    EXPECT_EQ(pacer.WaitAfter(1.0 / 60, -1), 0);
    EXPECT_NEAR(pacer.WaitAfter(1.0 / 60, 30), 1.0 / 30 - 1.0 / 60, 1e-9);
}

TEST(FramePacerTest, FallsBackToSleepingWhenSwapsComeFasterThanAnyDisplay) {
    FramePacer pacer(true);
    Probe(pacer, 0.001);
    EXPECT_FALSE(pacer.vsync());
    EXPECT_NEAR(pacer.WaitAfter(0.001, -1), 1.0 / 60 - 0.001, 1e-9);
}

}  // namespace
}  // namespace app
