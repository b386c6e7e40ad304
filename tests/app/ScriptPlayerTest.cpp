/*
 * Steps a ScriptPlayer through a small parsed script and checks which commands Due hands out at
 * each time. Commands are identified by their script line, so a lost, repeated or misplaced one
 * shows up as a different list. The player remembers how far it has got, so the order of the calls
 * within a test matters.
 */
#include "app/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

// Reduces the commands to line numbers, counted from 1, so that a step can be compared with a
// short list.
std::vector<int> Lines(std::span<const ScriptCommand> due) {
    std::vector<int> lines;
    for (const ScriptCommand& c : due)
        lines.push_back(c.line);
    return lines;
}

std::vector<ScriptCommand> Script() {
    const ScriptParseResult r = ParseScript(
        "at 0 press 0.5 0.5\n"
        "at 0 move 0.6 0.5\n"
        "at 0.5 release\n"
        "at 1 dump\n"
        "at 1 quit\n");
    EXPECT_TRUE(r.ok) << r.error;
    return r.commands;
}

TEST(ScriptPlayer, HandsOutEachCommandOnceWhenItsTimeHasCome) {
    ScriptPlayer player(Script());
    struct Step {
        double t;
        std::vector<int> lines;
    };
    for (const Step& step : std::vector<Step>{{-1.0, {}},
                                              {0.0, {1, 2}},
                                              {0.0, {}},
                                              {0.49, {}},
                                              {0.5, {3}},
                                              {0.9, {}},
                                              {1.0, {4, 5}},
                                              {2.0, {}}}) {
        // A player that still owes commands must not claim to be finished beforehand.
        EXPECT_FALSE(player.Finished() && !step.lines.empty()) << step.t;
        EXPECT_EQ(Lines(player.Due(step.t)), step.lines) << "t = " << step.t;
    }
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, ALateFrameGetsEverythingOverdueInOrder) {
    ScriptPlayer player(Script());
    // The jump to 0.75 passes both 0 and 0.5, and nothing is skipped.
    EXPECT_EQ(Lines(player.Due(0.75)), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(player.Finished());
    EXPECT_EQ(Lines(player.Due(100.0)), (std::vector<int>{4, 5}));
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, EmptyScriptIsFinishedAtOnce) {
    ScriptPlayer player({});
    EXPECT_TRUE(player.Finished());
    EXPECT_TRUE(player.Due(10.0).empty());
}

}  // namespace
}  // namespace app
