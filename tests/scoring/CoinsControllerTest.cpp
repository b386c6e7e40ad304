/*
 * Checks where a level's coins are placed and what happens when one is taken. The placement tests
 * load real levels in the whole game and read the controller's coin pool. The pickup tests use a
 * bare engine with a coin, a car, the balance and a log of played sounds. There a coin is placed
 * with Init, then taken by PickUp or by a car driving into it, and the result is read from the
 * balance, the sound log and the coin's own text. Tests that reuse a coin call Init again before
 * the next pickup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScoringTestKit.h"
#include "cars/Car.h"
#include "cars/CarBody.h"
#include "content/ScoringContent.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "scoring/Coin.h"
#include "scoring/CoinsController.h"
#include "scoring/CurrencyManager.h"

namespace {

using Brivo::Coin;
using Brivo::CoinsController;

struct ShareCase {
    int level;
    int places;
    int coins;
};

TEST(CoinShareTest, TheShareGrowsWithTheLevelAndHalvesGoToTheEvenNeighbour) {
    // With ten places the rows pin a share of 20% up to level 9, 30% from 10, 40% from 20 and 50%
    // from 30, with no further rise at level 80. The others pin the rounding of halves: at 50%, 5
    // places give 2.5 and so 2, 7 give 3.5 and so 4, 9 give 4.5 and so 4. No places give no coins.
    const ShareCase cases[] = {
        {0, 10, 2},  {9, 10, 2},  {10, 10, 3}, {19, 10, 3}, {20, 10, 4}, {25, 10, 4}, {29, 10, 4},
        {30, 10, 5}, {80, 10, 5}, {30, 5, 2},  {30, 7, 4},  {30, 9, 4},  {10, 15, 4}, {0, 0, 0},
    };
    for (const ShareCase& c : cases)
        EXPECT_EQ(CoinsController::ParkingCoinCount(c.level, c.places), c.coins)
            << "level " << c.level << ", " << c.places << " places";
}

class CoinLayoutTest : public scoringtest::WholeGame {
  protected:
    // The pool also holds coins that are not in play, so the used flag, not presence in the list,
    // decides what counts as placed. Hidden coins on later platforms are included.
    std::vector<Coin*> Placed() const {
        std::vector<Coin*> placed;
        for (Coin* coin : CoinsController::Instance()->coinsBufor)
            if (coin->used)
                placed.push_back(coin);
        return placed;
    }
};

// Win-coin places, then the level's share of the parking places, then trains: every coin is where the
// layout says, and only the first two platforms show theirs.
TEST_F(CoinLayoutTest, ALoadPlacesTheLevelsCoinsAndShowsOnlyTheFirstTwoPlatforms) {
    // Summed over all the levels, because a single level may have no train coins and the x10 check
    // below would then pass without testing anything.
    int trainCoins = 0;
    for (int level : {0, 12, 24, 37}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Start(level);
        ScenePrefabsManager* layout = ScenePrefabsManager::Instance();
        ASSERT_NE(layout, nullptr);
        int parkingPlaces = 0;
        int winPlaces = 0;
        for (Brivo::Platform* platform : layout->levelPlatforms) {
            // The places are totalled before the share is taken, since rounding per platform could
            // give another number: at 30%, two lots of 5 places would round 1.5 to 2 twice and
            // make 4, while 10 places make 3.
            parkingPlaces += static_cast<int>(platform->parking->currentParkingPlacesTrans.size());
            winPlaces += static_cast<int>(platform->winCoinPlaces.size());
        }
        int onTrains = 0;
        int lying = 0;
        for (Coin* coin : Placed()) {
            EXPECT_EQ(coin->gameObject()->activeSelf(), coin->chunkID <= 1) << "chunk " << coin->chunkID;
            // A coin that has a transform to track rides on a train; one without lies on the
            // ground and belongs to the count checked below.
            if (coin->transformToTrack) {
                ++onTrains;
                EXPECT_TRUE(coin->x10) << "a train coin is always worth 10";
            } else {
                ++lying;
                if (coin->chunkID == 0) {
                    EXPECT_FALSE(coin->x10) << "no x10 coin on the first platform";
                }
            }
        }
        EXPECT_EQ(lying, winPlaces + CoinsController::ParkingCoinCount(level, parkingPlaces));
        trainCoins += onTrains;
        // Start loads the main scene again for the next level, so this one is unloaded first and
        // given two frames to go.
        engine::SceneManager::UnloadSceneAsync(content::kMainScene);
        Step(2);
    }
    EXPECT_GT(trainCoins, 0) << "the levels chosen must put some coins on trains";
}

TEST_F(CoinLayoutTest, EnableAndDisableShowAndHideOneChunksPlacedCoins) {
    Start(5);
    CoinsController* coins = CoinsController::Instance();
    // After a load chunks 0 and 1 show their coins. These two calls should change chunks 2 and 0
    // only, so chunk 1 must stay shown and chunk 3 hidden.
    coins->EnableCoins(2);
    coins->DisableCoins(0);
    int shown2 = 0;
    for (Coin* coin : Placed()) {
        if (coin->chunkID == 2)
            shown2 += coin->gameObject()->activeSelf() ? 1 : 0;
        if (coin->chunkID == 0 || coin->chunkID == 3) {
            EXPECT_FALSE(coin->gameObject()->activeSelf());
        }
        if (coin->chunkID == 1) {
            EXPECT_TRUE(coin->gameObject()->activeSelf());
        }
    }
    // Also guards against a layout with no coins on chunk 2, where the calls above would prove
    // nothing.
    EXPECT_GT(shown2, 0);
    // Unloading must release the coins on every chunk, shown or hidden, or they would still count
    // as placed.
    coins->HandleLevelUnload();
    EXPECT_TRUE(Placed().empty());
}

// One coin from the real template beside a car whose body multiplies coins by 3.
class CoinPickupTest : public scoringtest::BareEngine {
  protected:
    CoinPickupTest() {
        {
            // As a prefab copy is made: the coin wakes once its whole tree exists.
            engine::ConstructionScope scope;
            coin = content::BuildCoin(nullptr)->GetComponent<Coin>();
        }
        GameObject* carObject = engine::GameObject::Create("Car");
        // The car waits 8 units short of the origin, where the tests place the coin. Half of its
        // capsule's height is 2.2, so the two do not touch until the car is moved.
        carObject->transform()->SetPosition({0, 0, -8});
        auto* capsule = carObject->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(2);
        capsule->SetHeight(4.4f);
        capsule->SetRadius(1.1f);
        car = carObject->AddComponent<Brivo::Car>();
        auto* body =
            engine::GameObject::Create("Body", carObject->transform())->AddComponent<Brivo::CarBody>();
        body->myCoinMultiplier = 3;
        car->Init();
        car->enabledBody = body;
        Step();
    }
    using GameObject = engine::GameObject;

    Coin* coin = nullptr;
    Brivo::Car* car = nullptr;
};

// The amount is the coin's 10 times the body's 3. The same 30 must reach the balance, the level's
// count and the text.
TEST_F(CoinPickupTest, ACarDrivingThroughAnX10CoinPaysTimesItsBodyAndShowsTheAmount) {
    coin->Init({0, 0, 0}, 0, true, 0);
    car->speed = 50;
    StepSeconds(0.3);
    EXPECT_EQ(currency->coinsValue, 30);
    EXPECT_EQ(currency->currentCoins, 30);
    EXPECT_EQ(coin->txtMesh->text, "+30");
    EXPECT_FALSE(coin->used);
    EXPECT_EQ(sounds.Count("coin"), 1);
    // The car keeps going for another half second, which would show a second payment if the taken
    // coin could still be triggered.
    StepSeconds(0.5);
    EXPECT_EQ(currency->coinsValue, 30) << "one pickup only";
}

// The car is put right on top of the coin, so only its disabled state can explain why the coin
// stays in play.
TEST_F(CoinPickupTest, ADisabledCarPicksUpNothing) {
    coin->Init({0, 0, 0}, 0, false, 0);
    car->SetEnabled(false);
    car->transform()->SetPosition({0, 0, 0});
    StepSeconds(0.2);
    EXPECT_EQ(currency->coinsValue, 0);
    EXPECT_TRUE(coin->used);
}

TEST_F(CoinPickupTest, QuickPickupsRiseInPitchAndASlowOneStartsAgain) {
    struct Pickup {
        double after;
        float pitch;
    };
    // Each quick pickup adds 0.0025 to the pitch: two gaps of 0.1 s lead from 1 to 1.0025 to
    // 1.005. A gap of 0.25 s drops it back to 1, and the last row climbs from there. The first row
    // waits a whole second because the kit resets the last pickup time to 0, close to the start of
    // the clock.
    const Pickup pickups[] = {{1.0, 1.0f}, {0.1, 1.0025f}, {0.1, 1.005f}, {0.25, 1.0f}, {0.1, 1.0025f}};
    for (const Pickup& p : pickups) {
        StepSeconds(p.after);
        // The previous pickup took the coin out of play, so it is placed again before each one.
        coin->Init({0, 0, 0}, 0, false, 0);
        coin->PickUp(1);
    }
    // Fatal on a mismatch, because the loop below indexes the plays by pickup number.
    ASSERT_EQ(sounds.plays.size(), std::size(pickups));
    for (std::size_t i = 0; i < std::size(pickups); ++i) {
        EXPECT_EQ(sounds.plays[i].clip, "coin");
        EXPECT_FLOAT_EQ(sounds.plays[i].volume, 0.66f);
        EXPECT_NEAR(sounds.plays[i].pitch, pickups[i].pitch, 1e-5f) << "pickup " << i;
    }
}

TEST_F(CoinPickupTest, APickupBesideARisingTextAddsToItInsteadOfStackingAnother) {
    struct Case {
        const char* name;
        engine::Vector3 offset;  // of the second coin from the first
        double after;            // seconds between the pickups
        bool x10;                // the second coin
        std::string first, second;
    };
    // Joining needs the second pickup to be both near and soon. Coins 5 or 3 units apart and at
    // most 0.1 s apart share the first text, 1 + 1 or 1 + 10, and the second coin's text stays
    // empty. At 9 units, or at 3 units but 0.6 s later, each coin shows its own amount.
    const std::vector<Case> cases{
        {"the next coin on a car's way", {0, 0, 5}, 0.1, false, "+2", ""},
        {"an x10 coin beside it", {3, 0, 0}, 0.05, true, "+11", ""},
        {"a coin across the road", {9, 0, 0}, 0.1, false, "+1", "+1"},
        {"after the first text has risen away", {0, 0, 3}, 0.6, false, "+1", "+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coin* second = nullptr;
        {
            engine::ConstructionScope scope;
            second = content::BuildCoin(nullptr)->GetComponent<Coin>();
        }
        coin->Init({0, 0, 0}, 0, false, 0);
        second->Init(c.offset, 0, c.x10, 0);
        Step();
        coin->PickUp(1);
        StepSeconds(c.after);
        second->PickUp(1);
        EXPECT_EQ(coin->txtMesh->text, c.first);
        EXPECT_EQ(second->txtMesh->text, c.second);
        // Long enough for the texts to finish, so nothing is left rising for the next case to add
        // to. The second coin is then destroyed and a new one built, while the first is reused.
        StepSeconds(3);
        engine::Destroy(second->gameObject());
        Step();
    }
}

TEST_F(CoinPickupTest, ThePickupFlashesWhiteThenTheTextRisesFadesAndTheCoinHides) {
    coin->Init({0, 0, 0}, 90, false, 1);
    StepSeconds(0.1);
    coin->PickUp(1);
    Step();
    EXPECT_TRUE(coin->x1WhiteFbxMesh->enabled());
    EXPECT_FALSE(coin->x1FbxMesh->enabled());
    EXPECT_FLOAT_EQ(coin->whiteMeshMaterial->color().a, 1.0f) << "opaque for the first sixth of a second";
    StepSeconds(0.4);
    EXPECT_LT(coin->whiteMeshMaterial->color().a, 0.01f);
    // The bound below is 3.6 + 4.8 = 8.4, a climb of at least 12 units a second over the last 0.4
    // s.
    const float y = coin->txtTrans->position().y;
    EXPECT_GT(y, 3.6f + 12 * 0.4f);
    EXPECT_TRUE(coin->gameObject()->activeSelf()) << "still shown while the text rises";
    StepSeconds(1.5);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
    EXPECT_TRUE(coin->txtMesh->text.empty());
    // The next placement shows the coloured model again.
    coin->Init({0, 0, 0}, 0, false, 0);
    EXPECT_TRUE(coin->x1FbxMesh->enabled());
    EXPECT_FALSE(coin->x1WhiteFbxMesh->enabled());
    // The renderer's enabled flag alone would not show the model if the object holding it were
    // still inactive.
    EXPECT_TRUE(coin->fbxTrans->gameObject()->activeSelf());
}

}  // namespace
