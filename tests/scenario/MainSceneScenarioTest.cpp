/*
 * Runs the brivo binary headless on a short timed script and judges the run only by the files it
 * leaves: the JSON lines of the trace and, in the second test, the analytics file in the data
 * folder. The fixture gives each test its own scratch folder; Run writes the script there and
 * blocks until the process has ended, so ReadLines must come after it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty list. Blank lines are skipped because json::parse
// throws on empty text.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class MainSceneScenario : public testing::Test {
  protected:
    MainSceneScenario() {
        // Other runs of the suite on the same machine must not share it.
        dir =
            std::filesystem::temp_directory_path() /
            ("brivo_scenario_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        // Process ids are reused, so a killed run may have left a folder of this same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~MainSceneScenario() override { std::filesystem::remove_all(dir); }

    int Run(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the command starts.
        std::ofstream(dir / "script.txt") << script;
        const std::string cmd = std::string(BRIVO_BINARY) + " --headless --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "script.txt").string() +
                                " --trace " + (dir / "trace.jsonl").string() + " > /dev/null 2>&1";
        // This is the raw status from system, not the exit code: compare it with 0 only.
        return std::system(cmd.c_str());
    }

    std::filesystem::path dir;
};

TEST_F(MainSceneScenario, FreshStartLoadsTheLevelAndWaitsOnTheMenu) {
    ASSERT_EQ(Run("at 2.5 dump\nat 2.6 quit\n"), 0);
    int starts = -1, done = -1, index = 0;
    nlohmann::json state;
    for (const auto& line : ReadLines(dir / "trace.jsonl")) {
        // The order of the tests matters: operator[] on a const json must not be asked for a
        // missing key, so name is read only on hook lines.
        if (line["ev"] == "hook" && line["name"] == "OnLevelLoadStarts" && starts < 0)
            starts = index;
        if (line["ev"] == "hook" && line["name"] == "OnLevelLoadIsDone" && done < 0)
            done = index;
        if (line["ev"] == "state" && state.is_null())
            state = line;
        ++index;
    }
    ASSERT_GE(starts, 0);
    // A load that never finished leaves done at -1, which fails here too since starts is at least
    // 0.
    EXPECT_GT(done, starts);
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["level"], 0);
    EXPECT_EQ(state["chunk"], 0);
    EXPECT_EQ(state["gameIsRunning"], false);
    EXPECT_EQ(state["allowTapToDrive"], true);
}

TEST_F(MainSceneScenario, HeldTouchStartsTheRunAndSendsLevelStart) {
    ASSERT_EQ(Run("at 2.0 press 0.5 0.4\nat 2.2 release\nat 2.5 dump\nat 2.6 quit\n"), 0);
    bool run = false, gameplayShown = false;
    nlohmann::json analytics;
    for (const auto& line : ReadLines(dir / "trace.jsonl")) {
        if (line["ev"] == "hook" && line["name"] == "OnGameRun")
            run = true;
        if (line["ev"] == "hook" && line["name"] == "OnBoardShow" && line["board"] == "gameplay")
            gameplayShown = true;
        if (line["ev"] == "analytics" && analytics.is_null())
            analytics = line;
    }
    EXPECT_TRUE(run);
    EXPECT_TRUE(gameplayShown);
    ASSERT_FALSE(analytics.is_null());
    EXPECT_EQ(analytics["event"], "level_start");
    // The event counts levels from 1, while the state of a fresh start says level 0.
    EXPECT_EQ(analytics["params"]["level_number"], 1);
    const auto file = ReadLines(dir / "data" / "analytics.jsonl");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0]["event"], "level_start");
    EXPECT_EQ(file[0]["params"]["level_number"], 1);
}

}  // namespace
