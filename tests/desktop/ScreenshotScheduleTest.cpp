#include "app/desktop/ScreenshotSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

std::vector<std::string> TakeAll(ScreenshotSchedule& schedule, double now) {
    std::vector<std::string> files;
    while (const Screenshot* shot = schedule.TakeDue(now))
        files.push_back(shot->file);
    return files;
}

TEST(ScreenshotScheduleTest, GivesEachShotOnceWhenItsTimeHasComeInTimeOrder) {
    ScreenshotSchedule schedule({{2.0, "late.png"}, {0.5, "early.png"}, {2.0, "late-too.png"}});
    EXPECT_TRUE(TakeAll(schedule, 0.49).empty());
    EXPECT_EQ(TakeAll(schedule, 0.5), std::vector<std::string>{"early.png"});
    EXPECT_TRUE(TakeAll(schedule, 1.9).empty());
    EXPECT_FALSE(schedule.empty());
    // Shots for the same time keep the order they were asked in; a late frame takes every shot it passed.
    EXPECT_EQ(TakeAll(schedule, 7.0), (std::vector<std::string>{"late.png", "late-too.png"}));
    EXPECT_TRUE(schedule.empty());
    EXPECT_TRUE(TakeAll(schedule, 9.0).empty());
}

TEST(ScreenshotScheduleTest, AnEmptyScheduleGivesNothing) {
    ScreenshotSchedule schedule({});
    EXPECT_TRUE(schedule.empty());
    EXPECT_EQ(schedule.TakeDue(100.0), nullptr);
}

}  // namespace
}  // namespace app
