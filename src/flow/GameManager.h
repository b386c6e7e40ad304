// The run state of the game (running, lost, won, in transit between platforms) and its seven hooks. Turns a
// held touch on the main menu into the start of a run; ends, continues and restarts runs; moves on to the
// next level. Hooks are raised after the state they announce has changed.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace Brivo {

class GameManager : public engine::Behaviour {
  public:
    static GameManager* Instance();

    bool gameIsRunning = false;
    bool gameOver = false;
    bool gameWin = false;
    bool transitionToAnotherPlatform = false;
    bool allowTapToDrive = false;

    engine::Event<> OnGameRun;
    engine::Event<> OnGameOver;
    engine::Event<> OnGameWin;
    engine::Event<> OnGameRestart;
    engine::Event<> OnGameContinue;
    engine::Event<> OnStartTransitToAnotherPlatform;
    engine::Event<> OnEndTransitToAnotherPlatform;

    // The earlier ball mode's list; it stays empty in this game.
    std::vector<engine::Ref<engine::GameObject>> balls;
    float nextActiveBallUpdateTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LevelStartRun();
    void GameOver();
    void GameWin();
    void ContinueLevelAfterGameOver();
    void ReloadLevelAfterGameOver(float delay);
    void LoadNextLevel();
    void StartTransitToAnotherPlatform();
    void EndTransitToAnotherPlatform();
    void ButtonTapToPlay();
    // The main menu's shop button: opens the car-skin shop.
    void ButtonShowShop();

    // Which screen points start a run from the main menu (pixels, origin at the bottom left).
    static bool IsInTapToPlayZone(engine::Vector2 position, float screenWidth, float screenHeight);

    void AddBall(engine::GameObject* ball);
    void RemoveBall(engine::GameObject* ball);
    void PrepareStartWithOneBall();
    bool IsAnyBallInGame() const;
    bool IsLastBallInGame() const;
    engine::GameObject* activeBall() const { return activeBall_.get(); }

  private:
    void HandleLevelLoadIsDone();
    void UpdateActiveBall();
    engine::Routine ReloadLevelAfterGameOverCor(float delay);
    engine::Routine LoadNextLevelCor();

    engine::Ref<engine::GameObject> activeBall_;
};

}  // namespace Brivo
