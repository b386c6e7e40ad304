// The heart of play: owns the pool of cars, keeps the queue behind the current platform's spawn point, turns
// touches into shots at the next free parking place, and, when the last place of a platform is filled,
// sends the parked cars off, moves the game on to the next level chunk and refills the queue there. Answers
// the other components' questions about the current platform (barrier, camera targets, parked cars).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class SkidMarks;
class Text;
class Transform;
}  // namespace engine

class ScenePrefabsManager;

namespace Brivo {

class Car;
class GuiRectAnim;
class Platform;
class Szlaban;

class CarsCannon : public engine::Behaviour {
  public:
    // Logs "[Zelmo] CarsCannon not found!" and gives null when there is none.
    static CarsCannon* Instance();

    float carsSpeed = 50;
    float shotInterval = 0.15f;
    float exitCarsInterval = 0.33f;
    float maxEndTransitDelay = 1.5f;
    int carsQueueCount = 10;
    float queueCarDistance = 5.5f;
    std::vector<Car*> carsQueue;
    int buforLength = 32;
    std::vector<Car*> carsBufor;
    engine::GameObject* firstCarObject = nullptr;
    std::vector<std::string> wowTxts{"Wow!", "Good!", "Great!", "Superb!", "Awesome", "Amazing"};
    engine::Ref<engine::Text> wowTxtText;
    engine::Ref<GuiRectAnim> wowTxtAnim;
    engine::Ref<ScenePrefabsManager> currentScenePrefabsManager;
    bool allowInput = false;
    bool bypasFirst = true;
    float nextShowTime = 0;
    float shootCarPitch = 1;
    int parkedCars = 0;
    int crashedCars = 0;
    // The renderer whose marks are cleared when a level unloads; found on start unless set before.
    engine::SkidMarks* skidMarks = nullptr;

    static constexpr float kMainMenuDelay = 1.1f;
    // Game time is a float: nine frames at 60 Hz may add up to a rounding error short of the 0.15 s, which
    // would hold every held shot back a whole frame. An interval this close to its end counts as over.
    static constexpr float kShotTimeTolerance = 1e-3f;

    // Whether the shot interval has run out at game time `now`.
    bool ShotIntervalOver(float now) const { return nextShowTime - now < kShotTimeTolerance; }

    void Start() override;
    void Update() override;

    void ShootCar();
    Car* GetFirstCarFromQueue();
    void FillQueueIfNeed();
    void AddToNextQueue(Car* car, int chunkID);
    void ExitAllCars(Car* car);
    Car* GetClosestCarWaitingForExit(engine::Vector3 position) const;
    void ResetAllCarsAndInitQueueAtLevelLoadIsDone();
    void SetRandomCarBodys();
    void ClearCarsQueue();
    void ClearOnCarParkEvent();
    bool IsInQueue(const Car* car) const;
    Car* GetCarNotQueuedAndNotUsed();
    int GetParkedCars() const;
    bool LastChunk() const;
    Szlaban* CurrentSzlaban() const;
    engine::Transform* CurrentCameraTarget() const;
    engine::Transform* NextCameraTarget() const;
    void SwitchToNextChunk();

    void HandleLevelLoadStarts();
    void HandleLevelLoadIsDone();
    void HandleLevelUnload();
    void HandleStartTransitToAnotherPlatform();
    void HandleGameOver();
    void HandleGameContinue();
    void HandleGameWin();

    // The platform of chunk `chunkID` of the loaded level, or null.
    Platform* PlatformAt(int chunkID) const;
    Platform* CurrentPlatform() const { return PlatformAt(currentChunk()); }
    int PlatformCount() const;
    // Queue slot `index` measured from `spawnPoint`.
    engine::Vector3 QueueSlotPosition(const engine::Transform* spawnPoint, int index) const;
    bool startRoutineDone() const { return startRoutineDone_; }

  private:
    static int currentChunk();
    engine::Transform* SpawnPoint() const;
    engine::Routine StartCor();
    engine::Routine EnableAllowInputCor();
    engine::Routine ExitAllCarsCor(int chunk);

    bool startRoutineDone_ = false;
};

}  // namespace Brivo
