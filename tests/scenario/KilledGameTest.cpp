// The game killed without warning: the bot plays, the game is killed (SIGKILL, by its own pid) at a random
// moment after a few won levels, and the store must still hold every level the game had shown and every coin
// balance it had saved, and pass SQLite's integrity check. The runs share one data folder, so every run
// starts from what the kill before it left. BRIVO_KILL_RUNS sets the number of runs (scripts/soak.sh: 20).
//
// What the game had shown comes from `state` lines the script asks for every half second of play: `level`
// is the level loaded, which is stored when its load begins; `coinsValue` while `gameWin` holds is the
// balance saved at the win (no car moves after a win, so nothing is picked up until the next run starts).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "RunBrivo.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

int Runs() {
    const char* text = std::getenv("BRIVO_KILL_RUNS");
    const int runs = text != nullptr ? std::atoi(text) : 0;
    return runs > 0 ? runs : 3;
}

struct Shown {
    int level = 0;
    int coinsSavedAtWin = 0;
};

// A killed run may end its trace in the middle of a line; that line is not counted.
Shown ShownIn(const fs::path& trace) {
    Shown shown;
    for (const std::string& line : ReadLines(trace)) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("ev", "") != "state")
            continue;
        shown.level = std::max(shown.level, j.value("level", 0));
        if (j.value("gameWin", false))
            shown.coinsSavedAtWin = std::max(shown.coinsSavedAtWin, j.value("coinsValue", 0));
    }
    return shown;
}

std::string IntegrityCheck(const fs::path& db) {
    sqlite3* handle = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(handle);
    return result;
}

TEST(KilledGame, KeepsEveryLevelShownAndEveryBalanceSaved) {
    ScratchDir dir("killed");
    std::ostringstream script;
    for (int i = 1; i <= 2400; ++i)
        script << "at " << i * 0.5 << " dump\n";
    dir.Write("dumps.txt", script.str());
    const fs::path store = dir / "d" / "brivo.db";

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    int wins = 0;
    int lastLevel = 0;
    for (int run = 0; run < Runs(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string trace = "t" + std::to_string(run) + ".jsonl";
        const int winsBeforeKill = std::uniform_int_distribution<int>(1, 3)(random);
        // Half the kills land within a few frames of a win, where the next level is stored; the others
        // anywhere in the next level.
        const int delayMicros = std::uniform_int_distribution<int>(0, run % 2 == 0 ? 3000 : 150000)(random);
        {
            BrivoProcess game({"--headless", "--autoplay", "--data-dir", "d", "--script", "dumps.txt",
                               "--trace", trace, "--seed", std::to_string(run)},
                              dir.path());
            int seen = 0;
            for (std::string line; seen < winsBeforeKill && game.ReadLine(line);)
                seen += line.find(" result win ") != std::string::npos ? 1 : 0;
            ASSERT_EQ(seen, winsBeforeKill) << ReadFile(dir / ".stderr");
            wins += seen;
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
            game.Signal(SIGKILL);
            ASSERT_EQ(game.Wait(), 128 + SIGKILL);
        }
        EXPECT_EQ(IntegrityCheck(store), "ok");

        const Shown shown = ShownIn(dir / trace);
        engine::Log::SetStderrEnabled(false);
        engine::Store reopened;
        ASSERT_TRUE(reopened.Open(store.string())) << reopened.LastError();
        engine::Log::SetStderrEnabled(true);
        const int level = reopened.GetObscuredInt("currentLevelID", -1);
        EXPECT_GE(level, shown.level) << "a level shown before the kill is lost";
        EXPECT_GE(level, lastLevel) << "the store went back to an older level";
        EXPECT_GE(reopened.GetObscuredInt("coinsValue", -1), shown.coinsSavedAtWin)
            << "a balance saved at a win is lost";
        lastLevel = level;
        for (const auto& entry : fs::directory_iterator(dir / "d"))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos)
                << "a killed game left a store that reads as damaged";
    }
    EXPECT_GE(lastLevel, 1) << "the runs won " << wins << " levels and stored none of them";
}

}  // namespace
}  // namespace scenario
