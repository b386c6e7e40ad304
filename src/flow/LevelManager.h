// The player's progress: the persisted level number, the current chunk (platform) of the running level, the
// load and unload of the "Levels" scene, and the level indicator (text, fill bar, one mark per chunk). Raises
// the four level hooks and decides, when a chunk is finished, whether the level is won.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Brivo {

class LevelManager : public engine::Behaviour {
  public:
    static constexpr const char* kLevelsScene = "Levels";

    static LevelManager* Instance();

    // Index of the current platform of the running level, 0 for the first.
    static inline int currentLevelChunkID = 0;
    // The persisted 0-based level number (obscured store, "currentLevelID"); read from the store every time.
    // Levels run from 0 to 2147483647; a negative stored number is damage and reads as 0.
    static int currentLevelID();
    static void SetCurrentLevelID(int levelID);
    // The level after `levelID`. The last level, 2147483647, is followed by itself: the number saturates
    // rather than wrapping back to the first level or overflowing.
    static int NextLevelID(int levelID);
    // The number the player sees, `levelID` + 1, worked out in 64 bits (the last level shows as 2147483648).
    static long long ShownLevelNumber(int levelID);

    engine::Event<> OnLevelLoadStarts;
    engine::Event<> OnLevelLoadIsDone;
    engine::Event<> OnLevelUnload;
    engine::Event<> OnLevelNextChunk;

    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::Image> levelStepsFill;
    std::vector<engine::Ref<engine::GameObject>> chunkIndicators;
    engine::Vector3 chunkIndicatorsTransScale1{1, 1, 1};
    engine::Vector3 vZero{0, 0, 0};
    std::vector<float> levelStepsFillTriggers;
    engine::Ref<engine::GameObject> specialChunkIndicator;
    bool isLevelLoaded = false;
    bool loadingLevel = false;
    bool dontStartLevelAutomatically = true;
    bool bypassFirst = true;

    // Asked after each NextChunk whether the chunk just left was the level's last. The car cannon, which
    // knows how many platforms the level has, answers it; while nobody answers, the level goes on.
    std::function<bool()> lastChunkPassed;

    void Awake() override;
    void OnDestroy() override;

    void LoadLevel(int levelID);
    void LoadNextLevel();
    void ReloadLevel();
    void UnloadLoadedLevel();
    void NextChunk();
    bool StartOfNewLevelWithChunk0() const { return currentLevelChunkID == 0; }
    static bool IsBonus() { return currentLevelChunkID == 3; }
    void ResetChunkIndicators();
    void SetNextChunkIndicator();
    void AllowToLoadNextLevel();

  private:
    void HandleGameWin();
    engine::Routine LoadLevelCor();
    engine::Routine GameWinCor();
    engine::Routine ChunkIndicatorCor();
    engine::Routine PopInChunkIndicator();
    engine::Routine AnimateFillCor(float target);
    void SetFillForChunk(int chunk);
};

}  // namespace Brivo
