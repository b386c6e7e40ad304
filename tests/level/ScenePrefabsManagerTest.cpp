/*
 * Checks the rules that turn a level number into ranges and counts, and then whole levels built
 * from them. The static rules are tested alone at the levels where a value changes or reaches its
 * cap, up to the largest int. The built levels are read back through the manager's platforms and
 * pieces: how they chain, what an empty platform looks like, and that the same level comes out the
 * same twice. Tests that build more than one level unload the scene and step a frame in between.
 */
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "level/LevelTestKit.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefab.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"

namespace level::test {
namespace {

// One level with the exact ends of its fill and speed ranges, and the lowest and highest counts
// that repeated draws must reach, both inclusive.
struct RuleCase {
    int level;
    float minFill, maxFill, minSpeed, maxSpeed;
    int railsLo, railsHi, trainsLo, trainsHi;
};

class ParameterRules : public LevelFixture, public testing::WithParamInterface<RuleCase> {};

TEST_P(ParameterRules, ValuesAndDrawRangesAtEdgesAndCaps) {
    const RuleCase c = GetParam();
    SetLevel(c.level);
    EXPECT_NEAR(ScenePrefabsManager::GetMinTrainsAmount(), c.minFill, 1e-5);
    EXPECT_NEAR(ScenePrefabsManager::GetMaxTrainsAmount(), c.maxFill, 1e-5);
    EXPECT_NEAR(ScenePrefabsManager::GetMinTrainsSpeed(), c.minSpeed, 1e-3);
    EXPECT_NEAR(ScenePrefabsManager::GetMaxTrainsSpeed(), c.maxSpeed, 1e-3);

    // The fixed seed makes the draws repeatable, and 300 of them are plenty for both ends of these
    // short integer ranges to turn up. The sets are sorted, so the first and last elements are the
    // smallest and largest counts seen.
    engine::Random::InitState(c.level);
    std::set<int> rails, trains;
    float fillMax = 0;
    for (int i = 0; i < 300; ++i) {
        rails.insert(ScenePrefabsManager::GetRailsCount(1));
        trains.insert(ScenePrefabsManager::GetTrainsCount(1));
        fillMax = std::max(fillMax, ScenePrefabsManager::GetParkingPlacesFillAmount());
    }
    EXPECT_EQ(*rails.begin(), c.railsLo);
    EXPECT_EQ(*rails.rbegin(), c.railsHi);
    EXPECT_EQ(*trains.begin(), c.trainsLo);
    EXPECT_EQ(*trains.rbegin(), c.trainsHi);
    EXPECT_LE(fillMax, 1.0f);
    // Level 0 gives no parking fill at all, while from level 5 the draw can go past 1 and is cut
    // there, so the largest value is exactly 1.
    if (c.level == 0) {
        EXPECT_EQ(fillMax, 0.0f);
    } else if (c.level >= 5) {
        EXPECT_EQ(fillMax, 1.0f) << "the draw's upper end is clamped";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ParameterRules,
                         testing::Values(RuleCase{0, 0.1f, 0.2f, 35.0f, 46.55f, 1, 3, 1, 2},
                                         RuleCase{9, 0.145f, 0.415f, 36.575f, 52.83425f, 1, 3, 1, 2},
                                         RuleCase{10, 0.15f, 0.45f, 36.75f, 53.5325f, 2, 3, 1, 3},
                                         RuleCase{16, 0.18f, 0.66f, 37.8f, 57.722f, 2, 3, 1, 3},
                                         RuleCase{19, 0.195f, 0.66f, 38.325f, 59.81675f, 2, 3, 1, 3},
                                         RuleCase{20, 0.2f, 0.66f, 38.5f, 60.515f, 2, 3, 1, 4},
                                         RuleCase{29, 0.245f, 0.66f, 40.075f, 66.79925f, 2, 3, 1, 4},
                                         RuleCase{30, 0.25f, 0.66f, 40.25f, 67.4975f, 2, 3, 1, 5},
                                         RuleCase{70, 0.45f, 0.66f, 47.25f, 95.4275f, 2, 3, 1, 5},
                                         RuleCase{106, 0.45f, 0.66f, 53.55f, 120.0f, 2, 3, 1, 5},
                                         RuleCase{258, 0.45f, 0.66f, 80.0f, 120.0f, 2, 3, 1, 5},
                                         RuleCase{2147483647, 0.45f, 0.66f, 80.0f, 120.0f, 2, 3, 1, 5}));

// The seed is level + chunk + 10000 and wraps around modulo 2^32 near the top of the level range, where the
// plain sum would overflow an int.
TEST(LayoutSeed, IsTheLevelPlusTheChunkPlusTenThousandWrappingAtTheTop) {
    struct Case {
        int level, chunk, seed;
    };
    // Level 2147473647 gives exactly the largest int and one level more gives the smallest. The
    // last case is 2147493650 - 4294967296 = -2147473646. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    for (const Case c : {Case{0, 0, 10000}, Case{41, 2, 10043}, Case{2147473647, 0, 2147483647},
                         Case{2147473648, 0, -2147483647 - 1}, Case{2147483647, 3, -2147473647 + 1}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(ScenePrefabsManager::LayoutSeed(c.level, c.chunk), c.seed);
    }
}

TEST_F(LevelFixture, TheLastLevelsBuildFourPlatforms) {
    for (int level : {2147483646, 2147483647}) {
        ScenePrefabsManager* manager = BuildLevel(level);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->levelPlatforms.size(), 4u);
        EXPECT_GT(manager->GetCarsAmountInAllPlatform(), 0) << level;
        // The old level has to be gone before the next one is built, because BuildLevel finds the
        // manager by its type and could otherwise return the previous one.
        e.UnloadSceneAsync(Brivo::LevelManager::kLevelsScene);
        Step();
    }
}

// The first platform of level 0 has no rails, although the counts drawn for chunk 1 on that level
// start at 1. The parking fill is 0 on all four platforms, which selects the smallest type.
TEST_F(LevelFixture, LevelZeroChunkZeroHasNoRailsNoTrainsAndTheSmallestParking) {
    ScenePrefabsManager* manager = BuildLevel(0);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->levelPlatforms.size(), 4u);
    Brivo::Platform* first = manager->levelPlatforms[0];
    EXPECT_EQ(first->railsCount(), 0);
    EXPECT_EQ(first->trainsCount(), 0);
    for (const auto& holder : first->trains1)
        EXPECT_TRUE(!holder || holder->trainTypeID == -1);
    EXPECT_EQ(first->parking->parkingType(), Parking::ParkingType::_2);
    EXPECT_EQ(first->parking->myParkingSize, 2);
    EXPECT_TRUE(first->platformSizes[0]->activeSelf());
    for (std::size_t i = 1; i < first->platformSizes.size(); ++i)
        EXPECT_FALSE(first->platformSizes[i]->activeSelf());
    for (engine::GameObject* rail : first->rails)
        EXPECT_FALSE(rail->activeSelf());
    for (Brivo::Platform* p : manager->levelPlatforms)
        EXPECT_EQ(p->parkingPlacesFillAmount(), 0.0f);
    // Destruction takes effect with the frame: before it a holder may still be reachable and is
    // known by its type of -1, after it the reference is empty.
    Step();
    for (const auto& holder : first->trains1)
        EXPECT_FALSE(holder) << "removed holders are destroyed";
}

// Each piece starts where the end transform of the one before it lies, with the same rotation, so
// moving or turning one piece shifts all that follow. Only the last platform is marked as last,
// and it has no win coin places.
TEST_F(LevelFixture, PiecesChainFromTheFirstPlacementAndTheLastPlatformIsMarked) {
    ScenePrefabsManager* manager = BuildLevel(3);
    ASSERT_EQ(manager->levelPrefabs.size(), 4u);
    const engine::Transform* first = manager->levelPrefabs[0]->transform();
    EXPECT_EQ(first->position(), (engine::Vector3{0, -63, 80}));
    EXPECT_NEAR(first->eulerAngles().y, 134.0f, 1e-3);
    for (int c = 1; c < 4; ++c) {
        const engine::Transform* end = manager->levelPrefabs[c - 1]->endTrans;
        const engine::Transform* piece = manager->levelPrefabs[c]->transform();
        EXPECT_LT(engine::Vector3::Distance(piece->position(), end->position()), 1e-3f);
        EXPECT_LT(engine::Quaternion::Angle(piece->rotation(), end->rotation()), 1e-2f);
    }
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(manager->levelPlatforms[c]->IsLastChunk());
    EXPECT_TRUE(manager->levelPlatforms[3]->IsLastChunk());
    EXPECT_TRUE(manager->levelPlatforms[3]->winCoinPlaces.empty());
    EXPECT_FALSE(manager->levelPlatforms[2]->winCoinPlaces.empty());
}

// Writes the random results of a level as one string, so two builds can be compared at once. Empty
// holders and empty child slots leave a mark of their own, which keeps a shifted piece from
// looking like an unchanged one.
std::string Signature(const ScenePrefabsManager& manager) {
    std::ostringstream s;
    // Nine significant digits are enough to tell any two different floats apart.
    s.precision(9);
    for (const Brivo::Platform* p : manager.levelPlatforms) {
        s << p->railsCount() << ' ' << p->trainsCount() << ' ' << p->parking->myParkingSize << ' '
          << p->parkingPlacesFillAmount() << ' ' << p->roadOut->localEulerAngles().y << '|';
        for (const auto& ref : p->trains1) {
            const Train* t = ref.get();
            if (!t || t->trainTypeID < 0) {
                s << "removed|";
                continue;
            }
            s << t->trainTypeID << ' ' << t->speed << ' ' << t->fillAmountA() << ' ' << t->fillAmountB()
              << ':';
            for (const auto* childs : {&t->childsA, &t->childsB})
                for (const auto& piece : *childs)
                    s << (piece ? piece->name() + "@" + std::to_string(piece->transform()->eulerAngles().y)
                                : "-")
                      << ',';
            s << '|';
        }
    }
    return s.str();
}

TEST_F(LevelFixture, TwoBuildsOfOneLevelAreIdentical) {
    for (int level : {1, 21, 45}) {
        const std::string first = Signature(*BuildLevel(level));
        e.UnloadSceneAsync(Brivo::LevelManager::kLevelsScene);
        Step();
        // Puts the generator in an unrelated state, so the second build can match only if the
        // layout does not depend on what was drawn before it.
        engine::Random::InitState(999);
        const std::string second = Signature(*BuildLevel(level));
        e.UnloadSceneAsync(Brivo::LevelManager::kLevelsScene);
        Step();
        EXPECT_EQ(first, second) << "level " << level;
        // Guards against two empty strings comparing equal.
        EXPECT_NE(first.find('|'), std::string::npos);
    }
}

TEST_F(LevelFixture, CarsAmountSumsEveryParking) {
    ScenePrefabsManager* manager = BuildLevel(12);
    int sum = 0;
    for (const Brivo::Platform* p : manager->levelPlatforms)
        sum += p->parking->myParkingSize;
    EXPECT_EQ(manager->GetCarsAmountInAllPlatform(), sum);
    // Four parkings of the smallest size, 2, would add up to 8, so more than that shows that at
    // least one is larger.
    EXPECT_GT(sum, 8);
}

}  // namespace
}  // namespace level::test
