/*
 * Builds the level in Awake: it seeds the shared random sequence, then creates the pieces in
 * order, chains each to the one before and passes its Platform parameters derived from the current
 * level. Platform::Initialize draws from the same sequence, so a piece's values also depend on how
 * many draws the earlier pieces made.
 */
#include "level/ScenePrefabsManager.h"

#include <string>

#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefab.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"

using Brivo::LevelManager;
using engine::Mathf::Clamp;

ScenePrefabsManager* ScenePrefabsManager::Instance() {
    return engine::Singleton<ScenePrefabsManager>::Get("ScenePrefabsManager");
}

void ScenePrefabsManager::Awake() {
    engine::Random::InitState(LayoutSeed(LevelManager::currentLevelID(), LevelManager::currentLevelChunkID));
    const int count = levelLength > 0 ? levelLength : 0;
    // Both lists keep one entry per chunk, null where creation failed, so an index is always the
    // chunk index and readers must check for null.
    levelPrefabs.assign(static_cast<std::size_t>(count), nullptr);
    levelPlatforms.assign(static_cast<std::size_t>(count), nullptr);

    const engine::Prefab* piece = engine::Resources::Load(kPiecePath);
    for (int c = 0; c < count; ++c) {
        const auto slot = static_cast<std::size_t>(c);
        engine::GameObject* copy = piece ? engine::Instantiate(piece, transform()) : nullptr;
        ScenePrefab* scenePrefab = copy ? copy->GetComponent<ScenePrefab>() : nullptr;
        if (!scenePrefab) {
            engine::Log::Error("[Zelmo] ScenePrefabsManager: \"" + std::string(kPiecePath) +
                               "\" gave no level piece for chunk " + std::to_string(c));
            continue;
        }
        scenePrefab->Init(c > 0 ? levelPrefabs[slot - 1] : nullptr);
        levelPrefabs[slot] = scenePrefab;
        Brivo::Platform* platform = copy->GetComponentInChildren<Brivo::Platform>(true);
        levelPlatforms[slot] = platform;
        if (!platform) {
            engine::Log::Error("[Zelmo] ScenePrefabsManager: level piece " + std::to_string(c) +
                               " has no Platform");
            continue;
        }

        // The draws are made in separate statements because C++ leaves the evaluation order of
        // function arguments open; inside the call, the same seed could give different layouts.
        // Trains, parking fill and rails draw here, in that order; the fill and speed limits are
        // plain formulas.
        const int trainsCount = GetTrainsCount(c);
        const float parkingFill = GetParkingPlacesFillAmount();
        const float minFill = GetMinTrainsAmount();
        const float maxFill = GetMaxTrainsAmount();
        const int railsCount = GetRailsCount(c);
        const float minSpeed = GetMinTrainsSpeed();
        const float maxSpeed = GetMaxTrainsSpeed();
        platform->Initialize(c, railsCount, trainsCount, minFill, maxFill, minSpeed, maxSpeed, false,
                             parkingFill);
    }
    // back() needs a non-empty list, hence the count check.
    if (count > 0 && levelPlatforms.back())
        levelPlatforms.back()->SetAsLastPrefab();
}

// Adding as unsigned lets the highest levels wrap instead of overflowing. Only the sum matters:
// level 5 at chunk 0 and level 4 at chunk 1 share a seed.
int ScenePrefabsManager::LayoutSeed(int levelID, int chunkID) {
    const std::uint32_t seed =
        static_cast<std::uint32_t>(levelID) + static_cast<std::uint32_t>(chunkID) + kSeedOffset;
    return static_cast<int>(seed);
}

// Relies on Platform::Initialize having set the sizes; a parking not yet initialised would count
// as -1.
int ScenePrefabsManager::GetCarsAmountInAllPlatform() const {
    int sum = 0;
    for (const Brivo::Platform* platform : levelPlatforms)
        if (platform && platform->parking)
            sum += platform->parking->myParkingSize;
    return sum;
}

// The upper bounds are exclusive, so the most trains are 2, 3, 4 and 5 in turn. The very first
// chunk gets none and makes no draw, matching its zero rails.
int ScenePrefabsManager::GetTrainsCount(int chunkID) {
    const int level = LevelManager::currentLevelID();
    if (level == 0 && chunkID == 0)
        return 0;
    if (level < 10)
        return engine::Random::Range(1, 3);
    if (level < 20)
        return engine::Random::Range(1, 4);
    if (level < 30)
        return engine::Random::Range(1, 5);
    return engine::Random::Range(1, 6);
}

int ScenePrefabsManager::GetRailsCount(int chunkID) {
    const int level = LevelManager::currentLevelID();
    if (level == 0 && chunkID == 0)
        return 0;
    return level < 10 ? engine::Random::Range(1, 4) : engine::Random::Range(2, 4);
}

// Level 3 draws between 0.03 and 0.6. From level 5 the upper end reaches a full parking, and from
// level 100 every draw is clamped to 1. Level 0 returns 0, which still means 2 places.
float ScenePrefabsManager::GetParkingPlacesFillAmount() {
    const int level = LevelManager::currentLevelID();
    if (level == 0)
        return 0.0f;
    const float l = static_cast<float>(level);
    return engine::Mathf::Clamp01(engine::Random::Range(l, l * 20.0f) * 0.01f);
}

// Grows by 0.005 per level, from 0.1 to the cap of 0.45 at about level 70.
float ScenePrefabsManager::GetMinTrainsAmount() {
    const float l = static_cast<float>(LevelManager::currentLevelID());
    return Clamp(l * 0.5f * 0.01f + 0.1f, 0.1f, 0.45f);
}

// Grows seven times as fast as the minimum and stays above it: level 10 gives 0.45, and the cap
// comes at about level 16.
float ScenePrefabsManager::GetMaxTrainsAmount() {
    const float l = static_cast<float>(LevelManager::currentLevelID());
    return Clamp(l * 3.5f * 0.01f + 0.1f, 0.2f, 0.66f);
}

float ScenePrefabsManager::GetMinTrainsSpeed() {
    const float l = static_cast<float>(LevelManager::currentLevelID());
    return Clamp((l * 0.005f + 1.0f) * 35.0f, 5.0f, 80.0f);
}

// Level 0 gives 46.55 against a minimum speed of 35; the cap of 120 holds from level 106.
float ScenePrefabsManager::GetMaxTrainsSpeed() {
    const float l = static_cast<float>(LevelManager::currentLevelID());
    return Clamp((l * 0.015f + 1.0f) * 1.33f * 35.0f, 5.0f, 120.0f);
}
