// One level chunk: ground, up to three rails, the train holders on them, the barrier, the parking and the
// roads. Initialize turns the parameters the level layout drew into a concrete platform, drawing the rest
// (road-out angle, rail directions, train slots, fills, speeds, types) from the global sequence in a fixed
// order, so a level number always gives the same platform.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Parking;
class Train;

namespace Brivo {

class PlatformParticles;

class Platform : public engine::Behaviour {
  public:
    // Rises and falls with the parking ground; brought to life with the moving-parking component.
    engine::GameObject* movingParking = nullptr;
    Parking* parking = nullptr;
    // Trigger on the road out that hands leaving cars to the next platform.
    engine::GameObject* carOrganizer = nullptr;
    // One holder per rail position; holders that carry no train remove themselves.
    std::vector<engine::Ref<Train>> trains1;
    engine::Transform* roadOut = nullptr;
    std::vector<engine::GameObject*> platformSizes;
    std::vector<engine::GameObject*> rails;
    engine::Transform* carSpawnPoint = nullptr;
    std::vector<engine::Transform*> winCoinPlaces;
    engine::GameObject* szlaban = nullptr;
    // The fireworks shown when the platform's parking is full.
    PlatformParticles* platformParticles = nullptr;

    void Initialize(int myChunkID, int railsCount, int trainsCount, float minTrainFillAmount,
                    float maxTrainFillAmount, float minTrainSpeed, float maxTrainSpeed,
                    bool enableMovingPlatform, float parkingPlacesFillAmount);
    int GetTrainType() const;
    static float GetRandomOneMunusOne();
    bool IsLastChunk() const;
    void SetAsLastPrefab();
    void EnableObjects();
    void DisableObjects();

    // What Initialize was given and decided, for tools and tests.
    int chunkID() const { return chunkID_; }
    int railsCount() const { return railsCount_; }
    int trainsCount() const { return trainsCount_; }
    float minTrainFillAmount() const { return minTrainFillAmount_; }
    float maxTrainFillAmount() const { return maxTrainFillAmount_; }
    float minTrainSpeed() const { return minTrainSpeed_; }
    float maxTrainSpeed() const { return maxTrainSpeed_; }
    // The amount the parking was initialised with, after any cut for long or many trains; the amount the
    // level layout drew, and the factor of the cut (1 without one).
    float parkingPlacesFillAmount() const { return parkingPlacesFillAmount_; }
    float parkingFillAmountDrawn() const { return parkingFillAmountDrawn_; }
    float parkingFillCut() const { return parkingFillCut_; }
    // The range the trains' fill amounts were drawn from: the level's range, shrunk for four or more trains.
    float trainFillFrom() const { return trainFillFrom_; }
    float trainFillTo() const { return trainFillTo_; }
    const std::vector<bool>& takenSlots() const { return takenSlots_; }
    const std::vector<float>& railDirections() const { return railDirections_; }

  private:
    void PlaceTrainsOnSlots(int trainsCount);

    int chunkID_ = -1;
    int railsCount_ = 0;
    int trainsCount_ = 0;
    float minTrainFillAmount_ = 0;
    float maxTrainFillAmount_ = 0;
    float minTrainSpeed_ = 0;
    float maxTrainSpeed_ = 0;
    float parkingPlacesFillAmount_ = 0;
    float parkingFillAmountDrawn_ = 0;
    float parkingFillCut_ = 1;
    float trainFillFrom_ = 0;
    float trainFillTo_ = 0;
    std::vector<bool> takenSlots_;
    std::vector<float> railDirections_;
};

}  // namespace Brivo
