// One car of the cannon's pool. While its component is enabled it runs one per-frame step chosen by `state`:
// gliding to its queue slot, driving straight at its parking place, drifting into it with skid marks and
// stop lights, pulling away toward the platform's exit point, or being glided by a car organiser to the next
// platform. Contacts with live trains crash it, but only while it drives forward. The car's root carries
// the collision capsule; `carParent` takes the drift yaw and `body` the
// drift tilt, and the body variants are the children of `body`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class CapsuleCollider;
class Collider;
class GameObject;
class Material;
class SkidMarks;
class Transform;
struct Collision;
}  // namespace engine

namespace Brivo {

class CarBody;

class Car : public engine::Behaviour {
  public:
    enum class State : int {
        forward = 0,
        lerpPositionAndRotationToParkingPlace = 1,
        lerpRotationToExit = 2,
        exitForwardToExitPoint = 3,
        lerpToSpawnPoint = 4,
        lerpToQueuePos = 5,
        lerpToTransformCorutine = 6,
    };
    static const char* ToString(State state);

    bool used = false;
    State state = State::forward;
    bool waitForExit = false;
    engine::Event<Car*> OnCarPark;
    bool debug = false;

    float speed = 0;
    float lerpSpeed = 6;
    float startRotateTrigger = 10;
    float driftDistance = 4;
    float driftFactor = 20;
    float driftAngleR = 30;
    float driftAngleL = -30;
    engine::Quaternion driftR = engine::Quaternion::identity();
    engine::Quaternion driftL = engine::Quaternion::identity();
    engine::Quaternion ident = engine::Quaternion::identity();
    engine::Quaternion bodyR = engine::Quaternion::Euler(11, -90, 0);
    engine::Quaternion bodyL = engine::Quaternion::Euler(-11, -90, 0);
    engine::Quaternion bodyIdent = engine::Quaternion::Euler(0, -90, 0);
    bool bDriftR = false;

    engine::Color stopLightOn{};
    engine::Color stopLightOff{};
    std::string stoplightMaterialName = "CarStoplight";
    std::shared_ptr<engine::Material> myStopLightMaterial;
    bool enabledStopLight = false;

    // Scene placements: the drift-yaw pivot and the tilting parent of the body variants.
    engine::Transform* carParent = nullptr;
    engine::Transform* body = nullptr;

    std::vector<CarBody*> carBodys;
    int carID = -1;
    CarBody* enabledBody = nullptr;
    engine::Transform* placeTrans = nullptr;
    engine::Transform* spawnPointTrans = nullptr;
    engine::Transform* nextSpawnPoint = nullptr;
    bool aimPlace = false;
    bool showSkidmarks = false;
    float skidmarkIntensity = 0;
    std::vector<int> skidmarksID;
    engine::Vector3 exitTargetPos{};
    float exitSpeedAcceleration = 16;
    float exitRotationSpeed = 0;
    engine::Vector3 inQueuePos{};
    engine::Quaternion inQueueRot{0, 0, 0, 0};
    float lerpToQueueSpeedFactorMultiplier = 0;
    std::vector<float> speedMiltiplierByIndex{8, 9, 10, 11, 50};
    float currentLerpSpeed = 0;

    void Init();
    void SetCarBody(int bodyID);
    void Go(engine::Transform* spawnPointTrans, engine::Transform* placeTrans, float speed);
    void Disable(bool hideObject);
    void SetInQueue(engine::Vector3 pos, engine::Quaternion rot, int indexInQueue, bool force, bool faster);
    void GoToExit(engine::Transform* exitPoint, engine::Transform* nextSpawnPoint);
    void AimPlace();
    void LerpToTransform(engine::Transform* t, int chunkID);
    void EnableStopLights();
    void DisableStopLights(bool force);
    void EnableSkidmarks();
    void DisableSkidmarks();

    void Update() override;
    void OnCollisionEnter(engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::CapsuleCollider* capsule() const { return capsule_; }
    // The renderer skid marks go to; found when the car is initialised unless set before.
    engine::SkidMarks* skidMarks = nullptr;

  private:
    void StepForward(float dt);
    void StepParking(float dt);
    void StepRotationToExit(float dt);
    void StepForwardToExit(float dt);
    void StepToQueue(float rt);
    void LaySkidmarks(float dt);
    static engine::Vector3 WheelPosition(const engine::Transform& wheel);
    void Park();
    engine::Routine LerpToTransformCor(engine::Transform* t, int chunkID);
    // The live train whose volume `collider` is, or null.
    static bool IsLiveTrain(const engine::Collider* collider);

    // What the turn toward a queue slot's rotation starts from: the parent's world rotation, the car's local
    // rotation, the slot's rotation and the share of the turn.
    struct QueueTurn {
        engine::Quaternion parent;
        engine::Quaternion local;
        engine::Quaternion target;
        float share = 0;
    };
    // The last turn worked out, and whether it left the local rotation as it was.
    QueueTurn heldTurn_{};
    bool turnHeld_ = false;

    engine::CapsuleCollider* capsule_ = nullptr;
    engine::Transform* trans_ = nullptr;
    engine::GameObject* go_ = nullptr;
};

}  // namespace Brivo
