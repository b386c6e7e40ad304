// Builds the four platforms of the current level when the level scene is created, and derives each
// platform's difficulty from the level number. The global sequence is seeded from the level number first, so
// a level always looks the same.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"

class ScenePrefab;
namespace Brivo {
class Platform;
}

class ScenePrefabsManager : public engine::Behaviour {
  public:
    static constexpr const char* kPiecePath = "Prefabs/ScenePrefab";
    static constexpr std::uint32_t kSeedOffset = 10000;

    int levelLength = 4;
    std::vector<ScenePrefab*> levelPrefabs;
    std::vector<Brivo::Platform*> levelPlatforms;

    // The manager of the loaded level scene, or null.
    static ScenePrefabsManager* Instance();

    void Awake() override;

    // The seed of the level's random sequence: level + chunk + 10000, wrapping around modulo 2^32 (read as a
    // signed int) for the levels near the top of the range, so that every level has its own well-defined
    // seed.
    static int LayoutSeed(int levelID, int chunkID);
    int GetCarsAmountInAllPlatform() const;
    static int GetTrainsCount(int chunkID);
    static int GetRailsCount(int chunkID);
    static float GetParkingPlacesFillAmount();
    static float GetMinTrainsAmount();
    static float GetMaxTrainsAmount();
    static float GetMinTrainsSpeed();
    static float GetMaxTrainsSpeed();
};
