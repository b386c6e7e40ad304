/*
 * Plays levels through the game flow and checks which analytics events reach a recording sink, and
 * with which parameters. A test creates the sink before the game, so that nothing sent during
 * loading is missed, then starts, wins or loses a level, or calls the event manager directly. The
 * deliveries are read back in the order they were sent. Two small readers turn a missing or
 * wrongly typed parameter into a marker value, so a bad set fails a comparison instead of
 * throwing.
 */
#include <gtest/gtest.h>

#include "flow/FlowTestKit.h"
#include "platform/store/ObscuredPrefs.h"

namespace flowtest {
namespace {

using Brivo::AnalyticsParameters;
using Brivo::EventManager;

// A missing key and a value of another type both give "<absent>", so a number sent where text is
// expected fails too.
std::string Text(const AnalyticsParameters& p, const char* key) {
    const AnalyticsParameters::Value* v = p.Find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<absent>";
}
// The same for integers, with -999 as a marker that none of the expected values equals.
int Number(const AnalyticsParameters& p, const char* key) {
    const AnalyticsParameters::Value* v = p.Find(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : -999;
}

using EventManagerTest = FlowTest;

TEST_F(EventManagerTest, LevelStartAndEndCarryTheirSets) {
    RecordingSink sink;
    // Must be stored before the game is built and loaded. The stored id counts from zero while the
    // event counts from one, so 6 is reported as level 7.
    engine::ObscuredPrefs::SetInt("currentLevelID", 6);
    Game g;
    // Replaces the test for the last chunk, so the level is won once the chunk counter reaches 4,
    // however many chunks the level really has.
    g.levels->lastChunkPassed = [] { return Brivo::LevelManager::currentLevelChunkID >= 4; };
    g.FinishLoad();
    g.game->LevelStartRun();
    for (int i = 0; i < 4; ++i)
        g.levels->NextChunk();
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_EQ(sink.deliveries[0].event, "level_start");
    EXPECT_EQ(sink.deliveries[0].parameters.entries.size(), 1u);
    EXPECT_EQ(Number(sink.deliveries[0].parameters, "level_number"), 7);
    EXPECT_EQ(sink.deliveries[1].event, "level_end");
    EXPECT_EQ(Number(sink.deliveries[1].parameters, "level_number"), 7);
    EXPECT_EQ(Text(sink.deliveries[1].parameters, "result"), "win");
}

TEST_F(EventManagerTest, LevelEndWithoutAWinIsALoss) {
    RecordingSink sink;
    Game g;
    g.FinishLoad();
    g.game->LevelStartRun();
    g.game->GameOver();
    // GameOver sends no level_end by itself: the count of exactly one below comes from this call.
    // The result is "loss" because no win came before it.
    EventManager::Instance()->TrackEvent(EventManager::Event::level_end);
    ASSERT_EQ(sink.Count("level_end"), 1);
    EXPECT_EQ(Text(sink.deliveries.back().parameters, "result"), "loss");
    EXPECT_EQ(Number(sink.deliveries.back().parameters, "level_number"), 1);
}

TEST_F(EventManagerTest, AdWatchCarriesActionAndTypeAndPlainAdWatchBuildsNothing) {
    RecordingSink sink;
    Game g;
    EventManager* events = EventManager::Instance();
    // An ad_watch needs an action and an ad type, which this general call cannot pass, so nothing
    // is delivered. The dedicated method below takes both.
    events->TrackEvent(EventManager::Event::ad_watch);
    EXPECT_TRUE(sink.deliveries.empty());
    events->TrackAdWatchEvent(EventManager::ActionType::quit, EventManager::Ad_Type::rewarded);
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].event, "ad_watch");
    // Both enums travel as plain integers, so changing the order of their members would change
    // what is sent.
    EXPECT_EQ(Number(sink.deliveries[0].parameters, "action"), 1);
    EXPECT_EQ(Number(sink.deliveries[0].parameters, "ad_type"), 1);
}

TEST_F(EventManagerTest, SwitchedOffBuildsNothing) {
    RecordingSink sink;
    Game g;
    // Switched off before loading and before the level starts, so level_start is covered as well
    // as the win and the ad.
    EventManager::Instance()->exponeaTurnedOn = false;
    g.FinishLoad();
    g.game->LevelStartRun();
    g.game->GameWin();
    EventManager::Instance()->TrackAdWatchEvent(EventManager::ActionType::finished,
                                                EventManager::Ad_Type::interstitial);
    EXPECT_TRUE(sink.deliveries.empty());
}

}  // namespace
}  // namespace flowtest
