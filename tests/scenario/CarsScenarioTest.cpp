// The core loop through the headless runner and its trace: start-up timing, a held touch that fills the
// first platform and moves on, a shot into a passing train, the autoplay bot, and the fireworks of each
// finished platform.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "RunBrivo.h"

namespace scenario {
namespace {

using nlohmann::json;

// Real time of the first hook `name` (and board, for board hooks), or -1.
double FirstHook(const std::vector<json>& trace, const std::string& name, const std::string& board = "") {
    for (const json& l : trace)
        if (l["ev"] == "hook" && l["name"] == name && (board.empty() || l.value("board", "") == board))
            return l["t"].get<double>();
    return -1;
}

std::vector<json> States(const std::vector<json>& trace) {
    std::vector<json> states;
    for (const json& l : trace)
        if (l["ev"] == "state")
            states.push_back(l);
    return states;
}

TEST(CarsScenario, FreshInstallShowsLoadingAtOnceThenTheMenuThenTakesInput) {
    ScratchDir dir("cars_start");
    RunResult r = PlayScript(dir, "at 1.15 dump\nat 1.25 dump\nat 1.75 dump\nat 1.95 dump\nat 2 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> trace = TraceEvents(dir);
    const double loading = FirstHook(trace, "OnBoardShow", "loadingScreen");
    ASSERT_GE(loading, 0);
    EXPECT_LT(loading, 0.05);
    const double menu = FirstHook(trace, "OnBoardShow", "mainMenu");
    EXPECT_GE(menu, 1.2);
    EXPECT_LT(menu, 1.25);
    const std::vector<json> states = States(trace);
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states[0]["board"], "loadingScreen");
    EXPECT_EQ(states[1]["board"], "mainMenu");
    EXPECT_EQ(states[2]["allowInput"], false);
    EXPECT_EQ(states[3]["allowInput"], true);
    EXPECT_EQ(states[3]["cars"].size(), 50u);
    EXPECT_EQ(states[3]["barrierGreen"], true);
}

TEST(CarsScenario, HeldTouchFillsTheFirstPlatformAndTheTransitRuns) {
    ScratchDir dir("cars_fill");
    RunResult r =
        PlayScript(dir, "at 2.0 press 0.5 0.1\nat 3.0 release\nat 3.0 dump\nat 7 dump\nat 7.1 quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> trace = TraceEvents(dir);
    const double start = FirstHook(trace, "OnStartTransitToAnotherPlatform");
    const double next = FirstHook(trace, "OnLevelNextChunk");
    const double end = FirstHook(trace, "OnEndTransitToAnotherPlatform");
    ASSERT_GT(start, 2.0);
    EXPECT_GE(next, start);
    EXPECT_GE(end - start, 1.5 - 0.02);
    int shots = 0;
    for (const json& l : trace)
        shots += l["ev"] == "sound" && l["clip"] == "shootCar" ? 1 : 0;
    const std::vector<json> states = States(trace);
    ASSERT_GE(states.size(), 2u);
    // Level 1's first platform has two places: two shots, then the held touch waits for the transit.
    EXPECT_EQ(shots, 2);
    EXPECT_EQ(states[0]["parkedCars"], 2);
    EXPECT_EQ(states[1]["chunk"], 1);
    EXPECT_EQ(states[1]["transition"], false);
    EXPECT_EQ(states[1]["allowInput"], true);
    int queued = 0;
    for (const json& car : states[1]["cars"])
        queued += car["state"] == "lerpToQueuePos" && car["enabled"] == true ? 1 : 0;
    EXPECT_GE(queued, 10);
}

TEST(CarsScenario, ShotIntoAPassingTrainExplodesEndsTheRunAndOffersTheContinue) {
    ScratchDir dir("cars_crash");
    ASSERT_EQ(RunBrivo({"prefs", "set", "currentLevelID", "1", "--obscured", "--data-dir", "d"}, dir.path())
                  .exitCode,
              0);
    // First find when the first platform's barrier shows a train passing.
    std::ostringstream probe;
    probe << "at 2.0 press 0.5 0.1\nat 2.05 release\n";
    for (int i = 0; i < 160; ++i)
        probe << "at " << 2.1 + 0.05 * i << " dump\n";
    probe << "at 10.2 quit\n";
    ASSERT_EQ(PlayScript(dir, probe.str()).exitCode, 0);
    double redStart = -1, redEnd = -1;
    for (const json& s : States(TraceEvents(dir))) {
        if (redStart < 0 && s["barrierGreen"] == false)
            redStart = s["t"].get<double>();
        if (redStart >= 0 && redEnd < 0 && s["barrierGreen"] == true)
            redEnd = s["t"].get<double>();
    }
    ASSERT_GT(redStart, 2.5) << "level 2 must have a train on its first platform";
    ASSERT_GT(redEnd, redStart);

    // The same run again, with a shot into that train. The light turns red a while before the train reaches
    // the road and green a little after it has left: a car sent a third of the way into the red meets it.
    ASSERT_EQ(RunBrivo({"prefs", "set", "currentLevelID", "1", "--obscured", "--data-dir", "d"}, dir.path())
                  .exitCode,
              0);
    std::ostringstream script;
    script << "at 2.0 press 0.5 0.1\nat 2.05 release\nat " << redStart + (redEnd - redStart) / 3
           << " tap 0.5 0.1\n"
           << "at " << redEnd + 1 << " dump\nat " << redEnd + 1.1 << " quit\n";
    ASSERT_EQ(PlayScript(dir, script.str()).exitCode, 0);
    const std::vector<json> trace = TraceEvents(dir);
    bool explosion = false;
    for (const json& l : trace)
        explosion |= l["ev"] == "sound" && l["clip"] == "explosion" && l["volume"] == 1.0;
    EXPECT_TRUE(explosion);
    EXPECT_GT(FirstHook(trace, "OnGameOver"), redStart);
    EXPECT_GT(FirstHook(trace, "OnBoardShow", "continueGamePopup"), redStart);
    const std::vector<json> states = States(trace);
    ASSERT_FALSE(states.empty());
    const json& last = states.back();
    EXPECT_EQ(last["gameIsRunning"], false);
    EXPECT_EQ(last["gameOver"], true);
    EXPECT_EQ(last["crashedCars"], 1);
    EXPECT_EQ(last["allowInput"], false);
}

TEST(CarsScenario, AutoplayPlaysTenLevelsAndPrintsALineForEach) {
    ScratchDir dir("cars_autoplay");
    RunResult r = RunBrivo({"--headless", "--data-dir", "d", "--autoplay", "--levels", "10"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);)
        if (line.rfind("level ", 0) == 0)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 10u) << r.out;
    for (int i = 0; i < 10; ++i) {
        int level = 0;
        ASSERT_EQ(std::sscanf(lines[static_cast<std::size_t>(i)].c_str(), "level %d", &level), 1);
        EXPECT_EQ(level, i + 1);
        EXPECT_NE(lines[static_cast<std::size_t>(i)].find("result win"), std::string::npos);
    }
}

TEST(CarsScenario, EveryFinishedPlatformFiresItsFireworksWithTheSoundOfItsChunk) {
    ScratchDir dir("cars_fireworks");
    RunResult r = RunBrivo(
        {"--headless", "--data-dir", "d", "--autoplay", "--levels", "1", "--trace", "t.jsonl"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Volumes in hundredths.
    std::vector<std::pair<std::string, long>> bangs;
    for (const json& l : TraceEvents(dir))
        if (l["ev"] == "sound" && l["clip"].get<std::string>().rfind("fireworks", 0) == 0)
            bangs.emplace_back(l["clip"], std::lround(l["volume"].get<double>() * 100));
    // Platforms 1 to 3 as their cars leave, the fourth as the level is won (the chunk is then past 2).
    const std::vector<std::pair<std::string, long>> expected{
        {"fireworks1", 80}, {"fireworks2", 100}, {"fireworks1", 80}, {"fireworks2", 100}};
    EXPECT_EQ(bangs, expected);
}

}  // namespace
}  // namespace scenario
