// The win coins of a platform, in the real game: they lie past the trains' reach and short of the parked
// cars, and each is taken by another car of the hand-out order, so the first car across does not sweep them
// all up and taking them all asks for several good shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScoringTestKit.h"
#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "scoring/Coin.h"
#include "scoring/CoinsController.h"

namespace {

using Brivo::Coin;
using engine::Vector3;

constexpr float kCoinHalf = 1.3f;  // the coin's trigger, half its width
constexpr float kNearMissMargin = 1.5f;
constexpr float kCarHalfLength = 2.2f;

struct Case {
    Parking::ParkingType lot;
    std::vector<int> takers;  // the shot (from 1) that takes each win coin; 0 for none
};

class WinCoinsTest : public scoringtest::WholeGame, public testing::WithParamInterface<Case> {};

TEST_P(WinCoinsTest, TheyLieBetweenTheRailsAndTheLotAndEachAsksForAnotherCar) {
    const Case& c = GetParam();
    Start(4);
    auto* cannon = Brivo::CarsCannon::Instance();
    Brivo::Platform* platform = cannon->CurrentPlatform();
    ASSERT_NE(platform, nullptr);
    float innerRail = 1e9f;
    for (Brivo::Platform* p : ScenePrefabsManager::Instance()->levelPlatforms) {
        for (const engine::Ref<Train>& train : p->trains1) {
            if (!train)
                continue;
            train->enabledTrain = false;
            for (const auto& piece : train->childsA)
                if (piece)
                    innerRail = std::min(innerRail,
                                         std::fabs(piece->GetComponent<engine::BoxCollider>()->center().z));
        }
    }
    ASSERT_LT(innerRail, 1e8f);
    platform->parking->InitParking(c.lot);
    const engine::Transform* frame = platform->transform();
    float frontRow = 1e9f;
    for (const engine::Transform* place : platform->parking->allPlaces())
        frontRow = std::min(frontRow, frame->InverseTransformPoint(place->position()).z);

    std::vector<Coin*> coins;
    for (const engine::Transform* place : platform->winCoinPlaces) {
        Coin* found = nullptr;
        for (Coin* coin : Brivo::CoinsController::Instance()->coinsBufor)
            if (coin->used && Vector3::Distance(coin->transform()->position(), place->position()) < 1e-3f)
                found = coin;
        ASSERT_NE(found, nullptr);
        coins.push_back(found);
        // Inside the innermost rail with room for a train's near-miss volume, and short of the lot.
        const Vector3 fromCentre = place->position() - platform->trains1[0]->transform()->position();
        EXPECT_LT(std::hypot(fromCentre.x, fromCentre.z), innerRail - 1.3f - kNearMissMargin - kCoinHalf);
        EXPECT_LT(frame->InverseTransformPoint(place->position()).z + kCoinHalf, frontRow - kCarHalfLength);
    }
    ASSERT_EQ(coins.size(), c.takers.size());

    Brivo::GameManager::Instance()->LevelStartRun();
    std::vector<int> takers(coins.size(), 0);
    for (int shot = 1; shot <= std::min(8, platform->parking->myParkingSize); ++shot) {
        e.input().PointerDown({270, 100});
        Step();
        e.input().PointerUp({270, 100});
        StepSeconds(1.0);
        for (std::size_t i = 0; i < coins.size(); ++i)
            if (takers[i] == 0 && !coins[i]->used)
                takers[i] = shot;
    }
    EXPECT_EQ(takers, c.takers);
}

// A lot of two has no fifth and sixth car: its outer coins stay.
INSTANTIATE_TEST_SUITE_P(Lots, WinCoinsTest,
                         testing::Values(Case{Parking::ParkingType::_2, {1, 2, 0, 0}},
                                         Case{Parking::ParkingType::_6, {1, 2, 5, 6}},
                                         Case{Parking::ParkingType::_20, {1, 2, 5, 6}},
                                         Case{Parking::ParkingType::_32MAX, {1, 2, 5, 6}}));

}  // namespace
