/*
 * Builds a ring of coins once and deals them out each time a level has loaded. The load handler
 * places win coins and train coins platform by platform, collects the parking places on the way,
 * draws some of those at random, and finally hides the coins of the later platforms. Each coin
 * carries its platform's index as chunkID, which EnableCoins and DisableCoins use to find it.
 * Unloading hides the whole pool.
 */
#include "scoring/CoinsController.h"

#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "level/Train.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "scoring/Coin.h"

namespace Brivo {

namespace {

// A candidate parking place with its platform's index, kept because the index sets both the coin's
// chunk and its chance of being worth 10.
struct ParkingCoinPlace {
    engine::Transform* place;
    int chunkID;
};

constexpr float kTrainCoinChance = 0.5f;
constexpr float kX10ChancePerChunk = 0.1f;

}  // namespace

CoinsController* CoinsController::Instance() {
    return engine::Singleton<CoinsController>::Get("CoinsController");
}

float CoinsController::ParkingCoinShare(int levelID) {
    if (levelID < 10)
        return 0.2f;
    if (levelID < 20)
        return 0.3f;
    if (levelID < 30)
        return 0.4f;
    return 0.5f;
}

// At level 12 with 40 places this gives 0.3 * 40 = 12; at level 30 with 5 places, 2.5 becomes 2.
int CoinsController::ParkingCoinCount(int levelID, int total) {
    return engine::Mathf::RoundToInt(ParkingCoinShare(levelID) * static_cast<float>(total));
}

// The hooks are added before the template is checked, so the handlers must cope with an empty
// pool. With buforLength 100 the pool is the template plus 99 copies; a failed copy leaves it
// shorter, which is why other methods go by the vector's size.
void CoinsController::Start() {
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->OnLevelLoadIsDone.Add(this, &CoinsController::HandleLevelLoadIsDone);
        levels->OnLevelUnload.Add(this, &CoinsController::HandleLevelUnload);
    }
    coinsBufor.clear();
    Coin* first = firstCoinObject ? firstCoinObject->GetComponent<Coin>() : nullptr;
    if (!first) {
        engine::Log::Error("[Zelmo] CoinsController: no coin template");
        return;
    }
    coinsBufor.push_back(first);
    const engine::Vector3 localPos = firstCoinObject->transform()->localPosition();
    for (int i = 1; i < buforLength; ++i) {
        engine::GameObject* copy = engine::Instantiate(firstCoinObject, transform());
        Coin* coin = copy ? copy->GetComponent<Coin>() : nullptr;
        if (!coin) {
            engine::Log::Error("[Zelmo] CoinsController: the coin template cannot be copied");
            break;
        }
        copy->transform()->SetLocalPosition(localPos);
        coinsBufor.push_back(coin);
    }
}

void CoinsController::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false)) {
        levels->OnLevelLoadIsDone.Remove(this, &CoinsController::HandleLevelLoadIsDone);
        levels->OnLevelUnload.Remove(this, &CoinsController::HandleLevelUnload);
    }
}

// Hands out coins in a circle without looking at used: once a pool of 100 is exhausted, the next
// request gets the oldest coin, and Init moves it away from its place. The index is not reset
// between levels.
Coin* CoinsController::GetCoin() {
    if (coinsBufor.empty())
        return nullptr;
    if (buforIndex >= static_cast<int>(coinsBufor.size()))
        buforIndex = 0;
    return coinsBufor[static_cast<std::size_t>(buforIndex++)];
}

void CoinsController::HandleLevelLoadIsDone() {
    ScenePrefabsManager* layout = ScenePrefabsManager::Instance();
    if (!layout || coinsBufor.empty())
        return;

    int total = 0;
    // This total has to equal the size of places filled below, since it bounds the random index
    // into that list; both loops therefore skip the same platforms.
    for (const Platform* platform : layout->levelPlatforms) {
        if (platform && platform->parking)
            total += static_cast<int>(platform->parking->currentParkingPlacesTrans.size());
    }
    std::vector<ParkingCoinPlace> places;
    places.reserve(static_cast<std::size_t>(total));

    float rotY = 0;
    for (std::size_t c = 0; c < layout->levelPlatforms.size(); ++c) {
        Platform* platform = layout->levelPlatforms[c];
        if (!platform)
            continue;
        const int chunk = static_cast<int>(c);
        for (engine::Transform* place : platform->winCoinPlaces) {
            if (Coin* coin = GetCoin(); coin && place)
                coin->Init(place->position(), rotY, false, chunk);
            rotY += coinRotDelta;
        }
        if (platform->parking) {
            for (engine::Transform* place : platform->parking->currentParkingPlacesTrans)
                places.push_back({place, chunk});
        }
        for (const engine::Ref<Train>& slot : platform->trains1) {
            Train* train = slot.get();
            if (!train)
                continue;
            // The two markers are drawn separately, so a train can carry no coin, one or two; with
            // both markers present, about a quarter of the trains carry two.
            if (engine::Random::value() > kTrainCoinChance) {
                if (engine::GameObject* marker = train->GetCoinPosHelperA())
                    if (Coin* coin = GetCoin())
                        coin->Init(marker->transform(), true, chunk);
            }
            if (engine::Random::value() > kTrainCoinChance) {
                if (engine::GameObject* marker = train->GetCoinPosHelperB())
                    if (Coin* coin = GetCoin())
                        coin->Init(marker->transform(), true, chunk);
            }
        }
    }

    const int count = ParkingCoinCount(LevelManager::currentLevelID(), total);
    std::vector<bool> taken(places.size(), false);
    for (int i = 0; i < count && !places.empty(); ++i) {
        // Redraws until a free place turns up. The share never exceeds one half, so more than half
        // of the places are still free before each pick and a few draws normally do; the limit
        // keeps the loop finite.
        int index = 0;
        int draws = 0;
        do {
            index = engine::Random::Range(0, total);
            ++draws;
        } while (taken[static_cast<std::size_t>(index)] && draws < kPlaceDrawLimit);
        if (taken[static_cast<std::size_t>(index)])
            engine::Log::Error("[Zelmo] WD exp!");
        taken[static_cast<std::size_t>(index)] = true;
        const ParkingCoinPlace& place = places[static_cast<std::size_t>(index)];
        // The chance grows with distance into the level: none on platform 0, 30% on platform 3.
        const bool x10 = engine::Random::value() < static_cast<float>(place.chunkID) * kX10ChancePerChunk;
        if (Coin* coin = GetCoin(); coin && place.place)
            coin->Init(place.place->position(), rotY, x10, place.chunkID);
        rotY += coinRotDelta;
    }

    // Init activated every coin it placed, so this pass must come last to hide those from platform
    // 2 onwards.
    for (Coin* coin : coinsBufor) {
        if (coin->used)
            coin->gameObject()->SetActive(coin->chunkID == 0 || coin->chunkID == 1);
    }
}

// Clearing used on the whole pool keeps a leftover coin from reappearing when the next level shows
// a chunk with the same number.
void CoinsController::HandleLevelUnload() {
    for (Coin* coin : coinsBufor)
        coin->Hide();
}

void CoinsController::EnableCoins(int chunkID) {
    SetCoinsShown(chunkID, true);
}

void CoinsController::DisableCoins(int chunkID) {
    SetCoinsShown(chunkID, false);
}

// Hiding leaves used set, so the same coins can be shown again later, while coins already picked
// up stay out.
void CoinsController::SetCoinsShown(int chunkID, bool shown) {
    for (Coin* coin : coinsBufor) {
        if (coin->used && coin->chunkID == chunkID)
            coin->gameObject()->SetActive(shown);
    }
}

}  // namespace Brivo
