// The lost and won screens through the command line: a script loses a run and restarts from the continue
// popup, wins a level and presses next on the result screen, reading both screens from `dump` state lines;
// the autoplay bot reports the points and the coins paid.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "RunBrivo.h"

namespace scenario {
namespace {

using nlohmann::json;

// Offline: no settings, so no network has a video to offer.
RunResult Play(const ScratchDir& dir, const std::string& script) {
    return PlayScript(dir, script, {"--offline"});
}

TEST(ScreensScenario, ALostRunShowsThePopupAndRestartReloadsTheLevel) {
    ScratchDir dir("screens_loss");
    // Level 2 with a held touch: the first platform fills and a car meets a train on the second.
    ASSERT_EQ(RunBrivo({"prefs", "set", "currentLevelID", "1", "--obscured", "--data-dir", "d"}, dir.path())
                  .exitCode,
              0);
    RunResult r = Play(dir,
                       "at 2.0 press 0.5 0.1\nat 9.5 release\nat 10 dump\nat 10.1 click Button_Restart\n"
                       "at 10.3 dump\nat 12 dump\nat 12.1 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> states = TraceEvents(dir, "state");
    ASSERT_GE(states.size(), 3u);
    const json& lost = states[0];
    ASSERT_EQ(lost["board"], "continueGamePopup");
    ASSERT_TRUE(lost.contains("continuePopup"));
    const json& popup = lost["continuePopup"];
    ASSERT_EQ(lost["chunk"], 1);
    // No video is ready: no countdown, the statistics and the restart at once.
    EXPECT_EQ(popup["continueShown"], false);
    EXPECT_EQ(popup["noThanksShown"], true);
    EXPECT_EQ(popup["statsShown"], true);
    EXPECT_EQ(popup["markers"], json::parse("[true,false,false,false]"));
    EXPECT_GT(popup["percent"].get<int>(), 0);
    EXPECT_LT(popup["percent"].get<int>(), 100);
    EXPECT_EQ(states[1]["board"], "loadingScreen");
    EXPECT_FALSE(states[1].contains("continuePopup"));
    EXPECT_EQ(states[2]["board"], "mainMenu");
    EXPECT_EQ(states[2]["level"], 1);
    EXPECT_EQ(states[2]["gameOver"], false);
}

TEST(ScreensScenario, AWonLevelCountsOnTheResultScreenAndNextPlaysTheNextLevel) {
    ScratchDir dir("screens_win");
    // Level 1 with a held touch is won about 16.5 s in.
    RunResult r = Play(dir,
                       "at 2.0 press 0.5 0.1\nat 16.6 release\nat 17.0 dump\nat 19.5 dump\n"
                       "at 19.6 click Button_HideResultScreen\nat 22 dump\nat 22.1 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> states = TraceEvents(dir, "state");
    ASSERT_GE(states.size(), 3u);
    ASSERT_EQ(states[0]["board"], "resultScreen");
    EXPECT_EQ(states[0]["resultScreen"]["points"], 0);
    EXPECT_EQ(states[0]["resultScreen"]["nextShown"], false);
    const json& counted = states[1]["resultScreen"];
    // Eight cars and the coins picked up, into the points of a first result: a best score.
    EXPECT_EQ(counted["points"], 8 + states[1]["currentCoins"].get<int>());
    EXPECT_EQ(counted["bestScoreShown"], true);
    EXPECT_EQ(counted["nextShown"], true);
    EXPECT_EQ(counted["offerValue"], 300);
    EXPECT_EQ(counted["doubleCoinsShown"], false);
    EXPECT_EQ(counted["newItemShown"], false);
    EXPECT_EQ(states[2]["board"], "gameplay");
    EXPECT_EQ(states[2]["level"], 1);
    EXPECT_EQ(states[2]["gameIsRunning"], true);
    EXPECT_FALSE(states[2].contains("resultScreen"));
    int scoreTicks = 0;
    for (const std::string& line : ReadLines(dir / "t.jsonl"))
        scoreTicks += line.find("\"clip\":\"scoreUp\"") != std::string::npos ? 1 : 0;
    EXPECT_GE(scoreTicks, 2);
}

TEST(ScreensScenario, AutoplayGoesThroughTheResultScreenAndReportsPointsAndCoinsPaid) {
    ScratchDir dir("screens_autoplay");
    RunResult r =
        RunBrivo({"--headless", "--offline", "--data-dir", "d", "--autoplay", "--levels", "4"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    int lines = 0;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("level ", 0) != 0)
            continue;
        ++lines;
        int level = 0, restarts = 0, cars = 0, misses = 0, coins = 0, points = 0, paid = -1;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "level %d result win restarts %d cars %d nearMisses %d coins %d points %d "
                              "coinsPaid %d",
                              &level, &restarts, &cars, &misses, &coins, &points, &paid),
                  7)
            << line;
        EXPECT_EQ(points, cars + misses + coins) << line;
        // Offline no video is ready: nothing is doubled.
        EXPECT_EQ(paid, 0) << line;
    }
    // The fourth level (id 3) opens the rate-me prompt, which the bot declines.
    EXPECT_EQ(lines, 4) << r.out;
}

}  // namespace
}  // namespace scenario
