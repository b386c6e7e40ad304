// The shop and the daily bonus through the command line: a script opens the shop, pays for a draw and goes
// back, reading the shop from `dump` state lines and the blinks from the sound trace; two runs a day apart
// (--date) offer the daily bonus on the second and claim it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "RunBrivo.h"

namespace scenario {
namespace {

using nlohmann::json;

// Offline: an interstitial after the draw would take the script's back key.
RunResult Play(const ScratchDir& dir, const std::string& script, const std::string& date) {
    return PlayScript(dir, script, {"--offline", "--date", date});
}

int Ones(const json& state, const char* field) {
    const std::string bits = state[field].get<std::string>();
    return static_cast<int>(std::count(bits.begin(), bits.end(), '1'));
}

TEST(ShopScenario, AScriptPaysForADrawAndTheShopReportsItInTheDump) {
    ScratchDir dir("shop_draw");
    ASSERT_EQ(RunBrivo({"prefs", "set", "coinsValue", "1200", "--obscured", "--data-dir", "d"}, dir.path())
                  .exitCode,
              0);
    const RunResult r =
        Play(dir,
             "at 4 click ButtonShowShop\nat 6 dump\nat 6.1 click ButtonBuyRandom\nat 6.3 dump\n"
             "at 12 dump\nat 12.1 key back\nat 13 dump\nat 13.1 quit\n",
             "2026-03-14");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> states = TraceEvents(dir, "state");
    ASSERT_GE(states.size(), 4u);
    const json& open = states[0];
    EXPECT_EQ(open["board"], "shop");
    EXPECT_EQ(open["shopPage"], "COMMON");
    EXPECT_EQ(open["shopPrice"], 1000);
    EXPECT_EQ(open["shopAffordable"], true);
    EXPECT_EQ(open["unlockedCars"].get<std::string>().size(), 24u);
    EXPECT_EQ(Ones(open, "unlockedCars"), 1);
    EXPECT_EQ(open["switchedOnCars"], open["unlockedCars"]);
    EXPECT_EQ(states[1]["lotteryRunning"], true);
    EXPECT_EQ(states[1]["coinsValue"], 200);
    const json& done = states[2];
    EXPECT_EQ(done["lotteryRunning"], false);
    EXPECT_EQ(done["coinsValue"], 200);
    EXPECT_EQ(done["shopAffordable"], false);
    EXPECT_EQ(Ones(done, "unlockedCars"), 2);
    EXPECT_EQ(Ones(done, "switchedOnCars"), 2);
    EXPECT_EQ(states[3]["board"], "mainMenu");
    int blinks = 0;
    for (const json& sound : TraceEvents(dir, "sound"))
        blinks += sound["clip"] == "lotteryBlink" ? 1 : 0;
    EXPECT_GE(blinks, 23);
    EXPECT_LE(blinks, 32);
    // First day of play: no bonus, and the day is kept.
    EXPECT_EQ(open["dailyBonusIndex"], 0);
    EXPECT_EQ(open["dailyBonusLastDate"], "2026-03-14");
}

TEST(ShopScenario, TheNextDayOffersTheDailyBonusAndAClaimPaysIt) {
    ScratchDir dir("daily_bonus");
    ASSERT_EQ(Play(dir, "at 3 dump\nat 3.1 quit\n", "2026-03-14").exitCode, 0);
    EXPECT_EQ(TraceEvents(dir, "state")[0]["board"], "mainMenu");
    const RunResult r = Play(dir, "at 3 dump\nat 4 click ButtonGet\nat 6 dump\nat 6.1 quit\n", "2026-03-15");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<json> states = TraceEvents(dir, "state");
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0]["board"], "dailyBonus");
    EXPECT_EQ(states[0]["allowInput"], false);
    EXPECT_EQ(states[1]["board"], "mainMenu");
    EXPECT_EQ(states[1]["allowInput"], true);
    EXPECT_EQ(states[1]["dailyBonusIndex"], 1);
    EXPECT_EQ(states[1]["dailyBonusLastDate"], "2026-03-15");
    EXPECT_EQ(states[1]["coinsValue"], 100);
    // A date that does not exist is a usage error.
    const RunResult bad = RunBrivo({"--headless", "--date", "2026-02-30", "--frames", "1"}, dir.path());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--date"), std::string::npos);
}

}  // namespace
}  // namespace scenario
