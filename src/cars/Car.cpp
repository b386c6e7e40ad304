/*
 * Takes one car through its round: waiting in a queue slot, driving off, sliding into its place,
 * parking and leaving. Go, SetInQueue and GoToExit set `state` and switch the component on; Update
 * then runs the step for that state, and a step may move on to the next one. The glide to another
 * platform is the exception, as a coroutine moves the car and Update leaves it alone. Init has to
 * run first, since it fills the transform pointer the steps use, and then SetCarBody, which picks
 * from the variants Init collects.
 */
#include "cars/Car.h"

#include <cstring>

#include "cars/CarBody.h"
#include "cars/CarsCannon.h"
#include "cars/ExplosionManager.h"
#include "flow/GameManager.h"
#include "level/Train.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkidMarks.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/NearMissAnimManager.h"

namespace Brivo {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kAimTurnSpeed = 60;           // degrees per second while steering at the place
constexpr float kParkedDistance = 0.03f;      // the slide ends this close to the place
constexpr float kLerpSpeedGrowth = 8;         // currentLerpSpeed per second of the slide
constexpr float kStartExitShare = 0.02f;      // of carsSpeed, when sent off
constexpr float kTurningSpeedShare = 0.1f;    // of carsSpeed: slow growth below it while turning
constexpr float kTurningAcceleration = 0.2f;  // share of exitSpeedAcceleration while turning
constexpr float kFacingExitAngle = 0.25f;
constexpr float kExitRotationSpeed = 120;
// Bands of the distance left to the queue slot: above 10 the car moves at constant speed, down to
// 0.1 it eases in, and from there it rests. The stop lights are asked for below 1.33.
constexpr float kQueueRushDistance = 10;
constexpr float kQueueRestDistance = 0.1f;
constexpr float kQueueStopLightDistance = 1.33f;
constexpr float kGlideSpeed = 25;
constexpr float kGlideArrived = 0.1f;
constexpr float kSkidmarkStartIntensity = 0.1f;
constexpr float kSkidmarkGrowth = 6;

// May be null, so each caller checks; without a cannon the exit speed starts at 0 and does not
// grow.
CarsCannon* Cannon() {
    return CarsCannon::Instance();
}

}  // namespace

const char* Car::ToString(State state) {
    switch (state) {
        case State::forward:
            return "forward";
        case State::lerpPositionAndRotationToParkingPlace:
            return "lerpPositionAndRotationToParkingPlace";
        case State::lerpRotationToExit:
            return "lerpRotationToExit";
        case State::exitForwardToExitPoint:
            return "exitForwardToExitPoint";
        case State::lerpToSpawnPoint:
            return "lerpToSpawnPoint";
        case State::lerpToQueuePos:
            return "lerpToQueuePos";
        case State::lerpToTransformCorutine:
            return "lerpToTransformCorutine";
    }
    return "unknown";
}

void Car::Init() {
    if (debug)
        engine::Log::Error("Init");
    capsule_ = GetComponent<engine::CapsuleCollider>();
    driftR = Quaternion::Euler(0, driftAngleR, 0);
    driftL = Quaternion::Euler(0, driftAngleL, 0);
    trans_ = transform();
    go_ = gameObject();
    if (!skidMarks)
        skidMarks = engine::FindObjectOfType<engine::SkidMarks>(true);

    carBodys.clear();
    if (body) {
        // Children without a CarBody are skipped, so a body ID counts variants, not children: with
        // a plain child between two variants, the second variant is ID 1.
        for (int i = 0; i < body->childCount(); ++i)
            if (CarBody* variant = body->GetChild(i)->gameObject()->GetComponent<CarBody>())
                carBodys.push_back(variant);
    }
    // Every body shows its stop lights through one material, so one colour change lights them all.
    std::vector<engine::MeshRenderer*> renderers;
    for (CarBody* variant : carBodys) {
        if (!variant->bodyTrans)
            continue;
        renderers.clear();
        variant->bodyTrans->gameObject()->GetComponentsInChildren(renderers, true);
        for (engine::MeshRenderer* rend : renderers) {
            const std::shared_ptr<engine::Material>& shared = rend->sharedMaterial();
            if (!shared || shared->name().find(stoplightMaterialName) == std::string::npos)
                continue;
            if (!myStopLightMaterial)
                myStopLightMaterial = rend->material();
            else
                rend->SetSharedMaterial(myStopLightMaterial);
        }
    }
    DisableStopLights(true);
    showSkidmarks = false;
}

// bodyID must be an index into carBodys. Wheel count and capsule size are taken from the body
// shown. While enabledBody is null, DisableStopLights and LaySkidmarks do nothing, so a car needs
// this call before it drives.
void Car::SetCarBody(int bodyID) {
    carID = bodyID;
    for (std::size_t i = 0; i < carBodys.size(); ++i) {
        carBodys[i]->SetBody(static_cast<int>(i) == bodyID);
        if (carBodys[i]->bodyEnabled)
            enabledBody = carBodys[i];
    }
    if (!enabledBody)
        return;
    skidmarksID.assign(enabledBody->wheelsTrans.size(), 0);
    if (capsule_) {
        capsule_->SetCenter({0, 0, enabledBody->capsuleColliderCenterZ});
        capsule_->SetRadius(enabledBody->capsuleColliderRadius);
        capsule_->SetHeight(enabledBody->capsuleColliderHeight);
    }
}

// Sends the car off from where it stands: only the rotation comes from spawnPoint, and a null one
// leaves the car facing as it was. It drives straight until AimPlace is called.
void Car::Go(engine::Transform* spawnPoint, engine::Transform* place, float goSpeed) {
    if (debug) {
        engine::Log::Error("Go ::: " + gameObject()->name());
        engine::Log::Error(std::string("GO ::: this.enabled = ") + (enabled() ? "True" : "False") +
                           ", state = " + ToString(state));
    }
    placeTrans = place;
    spawnPointTrans = spawnPoint;
    speed = goSpeed;
    aimPlace = false;
    used = true;
    currentLerpSpeed = lerpSpeed;
    if (spawnPoint)
        trans_->SetRotation(spawnPoint->rotation());
    showSkidmarks = false;
    state = State::forward;
    DisableStopLights(false);
    if (carParent)
        carParent->SetLocalRotation(ident);
    // The body rests at a yaw of -90 degrees, not at identity, so it goes back to bodyIdent while
    // carParent goes to ident.
    if (body)
        body->SetLocalRotation(bodyIdent);
    if (capsule_)
        capsule_->SetEnabled(true);
    SetEnabled(true);
    SetUpdating(true);
    go_->SetActive(true);
}

// Leaves `state` as it was; the next Go, SetInQueue, GoToExit or LerpToTransform sets it.
void Car::Disable(bool hideObject) {
    if (hideObject)
        gameObject()->SetActive(false);
    showSkidmarks = false;
    DisableStopLights(false);
    SetEnabled(false);
    waitForExit = false;
    used = false;
    if (capsule_)
        capsule_->SetEnabled(false);
}

// The speed multiplier is picked by index, held to the ends of the list: with the default 8, 9,
// 10, 11, 50, index 2 gives 10, index 7 gives 50 and -1 gives 8. StepToQueue uses it only beyond
// the rush distance, where index 2 means 6 * 10 = 60 units per second, or 120 with `faster`.
void Car::SetInQueue(Vector3 pos, Quaternion rot, int indexInQueue, bool force, bool faster) {
    // Read before SetEnabled below changes it. A car resting in its slot is still enabled and so
    // glides to the new one; a car that was off is put there at once.
    const bool wasEnabled = enabled();
    float b = 1;
    if (!speedMiltiplierByIndex.empty()) {
        const std::size_t last = speedMiltiplierByIndex.size() - 1;
        const std::size_t i = indexInQueue < 0 ? 0 : static_cast<std::size_t>(indexInQueue);
        b = speedMiltiplierByIndex[i < last ? i : last];
    }
    state = State::lerpToQueuePos;
    showSkidmarks = false;
    inQueuePos = pos;
    inQueueRot = rot;
    lerpToQueueSpeedFactorMultiplier = faster ? 2 * b : b;
    EnableStopLights();
    if (carParent)
        carParent->SetLocalRotation(ident);
    if (body)
        body->SetLocalRotation(bodyIdent);
    if (force || !wasEnabled)
        transform()->SetPositionAndRotation(pos, rot);
    SetEnabled(true);
    SetUpdating(true);
    gameObject()->SetActive(true);
}

void Car::GoToExit(engine::Transform* exitPoint, engine::Transform* nextSpawn) {
    waitForExit = false;
    used = false;
    placeTrans = exitPoint;
    nextSpawnPoint = nextSpawn;
    state = State::lerpRotationToExit;
    const CarsCannon* cannon = Cannon();
    speed = kStartExitShare * (cannon ? cannon->carsSpeed : 0.0f);
    DisableStopLights(false);
    showSkidmarks = false;
    exitTargetPos = exitPoint ? exitPoint->position() : transform()->position();
    exitRotationSpeed = kExitRotationSpeed;
    SetEnabled(true);
    SetUpdating(true);
}

// Acts only in the forward state and is cleared by Go, so it has to be called after Go.
void Car::AimPlace() {
    aimPlace = true;
}

// The state is set before the routine starts, because the routine ends once it finds another
// state. Stopping older routines keeps two glides from moving the car at once. In this class only
// Go turns the capsule on again.
void Car::LerpToTransform(engine::Transform* t, int chunkID) {
    if (capsule_)
        capsule_->SetEnabled(false);
    state = State::lerpToTransformCorutine;
    StopAllRoutines();
    if (t)
        StartRoutine("LerpToTransformCor", LerpToTransformCor(t, chunkID));
}

// Runs on real time, and the same step serves as distance and as angle: 25 * 0.02 = 0.5 units and
// half a degree in a 20 ms frame. Within 0.1 of the target the car is handed to the cannon's
// queue.
engine::Routine Car::LerpToTransformCor(engine::Transform* t, int chunkID) {
    // The target's object may go away while the routine waits, so this is tested after each wait,
    // before `t` is used again.
    const engine::Ref<engine::GameObject> target(t->gameObject());
    const float glideSpeed = kGlideSpeed;
    while (target) {
        const float step = glideSpeed * engine::Time::unscaledDeltaTime();
        trans_->SetPosition(Vector3::MoveTowards(trans_->position(), t->position(), step));
        const Vector3 euler =
            Vector3::MoveTowards(trans_->rotation().eulerAngles(), t->rotation().eulerAngles(), step);
        trans_->SetRotation(Quaternion::Euler(euler));
        co_await engine::NextFrame();
        // Another call may have given the car a new state during the wait; going on would pull it
        // off its new course.
        if (state != State::lerpToTransformCorutine || !target)
            co_return;
        if (Vector3::Distance(trans_->position(), t->position()) < kGlideArrived) {
            if (CarsCannon* cannon = Cannon())
                cannon->AddToNextQueue(this, chunkID);
            co_return;
        }
    }
}

void Car::EnableStopLights() {
    if (enabledStopLight)
        return;
    enabledStopLight = true;
    if (enabledBody && enabledBody->glowObject)
        enabledBody->glowObject->SetActive(true);
    if (myStopLightMaterial)
        myStopLightMaterial->SetColor(stopLightOn);
}

void Car::DisableStopLights(bool force) {
    if ((!enabledStopLight && !force) || !enabledBody)
        return;
    enabledStopLight = false;
    if (enabledBody->glowObject)
        enabledBody->glowObject->SetActive(false);
    if (myStopLightMaterial)
        myStopLightMaterial->SetColor(stopLightOff);
}

// With the IDs back at -1, the first marks of this slide are not tied to those of an earlier one.
void Car::EnableSkidmarks() {
    skidmarkIntensity = kSkidmarkStartIntensity;
    showSkidmarks = true;
    for (int& id : skidmarksID)
        id = -1;
}

void Car::DisableSkidmarks() {
    showSkidmarks = false;
}

void Car::Update() {
    // Most cars wait in the queue, which moves by real time: the game time is read only where it is used.
    if (state == State::lerpToQueuePos) {
        StepToQueue(engine::Time::unscaledDeltaTime());
        if (!showSkidmarks)
            return;
    }
    const float dt = engine::Time::deltaTime();
    switch (state) {
        case State::forward:
            StepForward(dt);
            break;
        case State::lerpPositionAndRotationToParkingPlace:
            StepParking(dt);
            break;
        case State::lerpRotationToExit:
            StepRotationToExit(dt);
            break;
        case State::exitForwardToExitPoint:
            StepForwardToExit(dt);
            break;
        case State::lerpToQueuePos:
        case State::lerpToSpawnPoint:
        case State::lerpToTransformCorutine:
            break;
    }
    LaySkidmarks(dt);
}

void Car::StepForward(float dt) {
    trans_->SetPosition(trans_->position() + trans_->forward() * (speed * dt));
    if (!placeTrans)
        return;
    const float d = Vector3::Distance(trans_->position(), placeTrans->position());
    if (d < startRotateTrigger) {
        state = State::lerpPositionAndRotationToParkingPlace;
        if (myStopLightMaterial)
            myStopLightMaterial->SetColor(stopLightOn);
        EnableStopLights();
        EnableSkidmarks();
        // Positive when the place faces to the car's right: a quarter turn right gives 1 and picks
        // driftR, a quarter turn left gives -1 and picks driftL, and 0 counts as left. It is
        // decided here once, so the whole slide keeps one side.
        bDriftR = Vector3::Dot(trans_->right(), placeTrans->forward()) > 0;
        if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
            sfx->PlaySound(FallingBallSfxManager::ClipType::carDrift, engine::Random::Range(0.3f, 0.4f),
                           1.0f);
    } else if (aimPlace) {
        const Quaternion look = Quaternion::LookRotation(placeTrans->position() - trans_->position());
        trans_->SetRotation(Quaternion::RotateTowards(trans_->rotation(), look, kAimTurnSpeed * dt));
    }
}

// Covers a share of the remaining distance each frame, so the car slows as it nears: with
// lerpSpeed 6 and a 20 ms frame the share is 0.12, and 10 units become 8.8, then 7.74. The
// distance after the move picks the phase: above driftDistance the car swings into the drift,
// below it the car straightens, and under 0.03 it parks.
void Car::StepParking(float dt) {
    if (!placeTrans)
        return;
    const float factor = lerpSpeed * dt;
    trans_->SetPositionAndRotation(Vector3::Lerp(trans_->position(), placeTrans->position(), factor),
                                   Quaternion::Lerp(trans_->rotation(), placeTrans->rotation(), factor));
    currentLerpSpeed += kLerpSpeedGrowth * dt;
    const float d = Vector3::Distance(trans_->position(), placeTrans->position());
    if (d > driftDistance) {
        if (carParent)
            carParent->SetLocalRotation(
                Quaternion::Lerp(carParent->localRotation(), bDriftR ? driftR : driftL, driftFactor * dt));
        if (body)
            body->SetLocalRotation(
                Quaternion::Lerp(body->localRotation(), bDriftR ? bodyR : bodyL, driftFactor * dt));
    } else if (d < kParkedDistance) {
        Park();
    } else {
        // The yaw comes back at half the rate of the tilt, so the car is still straightening when
        // the body is nearly level.
        if (carParent)
            carParent->SetLocalRotation(
                Quaternion::Lerp(carParent->localRotation(), ident, driftFactor * 0.5f * dt));
        if (body)
            body->SetLocalRotation(Quaternion::Lerp(body->localRotation(), bodyIdent, driftFactor * dt));
    }
}

// The slide only approaches the place, so the last stretch is snapped. `used` stays set until
// GoToExit or Disable.
void Car::Park() {
    trans_->SetPositionAndRotation(placeTrans->position(), placeTrans->rotation());
    if (carParent)
        carParent->SetLocalRotation(ident);
    if (body)
        body->SetLocalRotation(bodyIdent);
    SetEnabled(false);
    showSkidmarks = false;
    waitForExit = true;
    DisableStopLights(false);
    if (debug)
        engine::Log::Error("currentLerpSpeed = " + std::to_string(currentLerpSpeed));
    // Comes last, when the car is fully parked: a listener may send it off at once through
    // GoToExit, and nothing after this undoes that.
    OnCarPark.Invoke(this);
}

void Car::StepRotationToExit(float dt) {
    const CarsCannon* cannon = Cannon();
    const float carsSpeed = cannon ? cannon->carsSpeed : 0.0f;
    if (speed < kTurningSpeedShare * carsSpeed)
        speed += exitSpeedAcceleration * kTurningAcceleration * dt;
    const Quaternion look = Quaternion::LookRotation(exitTargetPos - trans_->position());
    trans_->SetRotation(Quaternion::RotateTowards(trans_->rotation(), look, exitRotationSpeed * dt));
    trans_->SetPosition(trans_->position() + trans_->forward() * (speed * dt));
    // Worked out again because the move has changed the direction to the exit. The next state does
    // not steer, so the snap is what makes its straight line pass through the target.
    const Quaternion facing = Quaternion::LookRotation(exitTargetPos - trans_->position());
    if (Quaternion::Angle(trans_->rotation(), facing) < kFacingExitAngle) {
        trans_->SetRotation(facing);
        state = State::exitForwardToExitPoint;
    }
}

// Has no arrival test: the car keeps its heading until another call changes its state or disables
// it.
void Car::StepForwardToExit(float dt) {
    const CarsCannon* cannon = Cannon();
    if (cannon && speed < cannon->carsSpeed)
        speed += exitSpeedAcceleration * dt;
    trans_->SetPosition(trans_->position() + trans_->forward() * (speed * dt));
}

// The distance is taken before this frame's move and picks the band. Nothing snaps the car at the
// end, so it may rest up to 0.1 off its slot.
void Car::StepToQueue(float rt) {
    const float d = Vector3::Distance(trans_->position(), inQueuePos);
    if (d > kQueueRushDistance) {
        trans_->SetPositionAndRotation(
            Vector3::MoveTowards(trans_->position(), inQueuePos,
                                 lerpSpeed * lerpToQueueSpeedFactorMultiplier * rt),
            Quaternion::Lerp(trans_->rotation(), inQueueRot, lerpSpeed * 6 * rt));
    } else if (d > kQueueRestDistance) {
        if (d < kQueueStopLightDistance)
            EnableStopLights();
        const Vector3 position = Vector3::Lerp(trans_->position(), inQueuePos, lerpSpeed * rt);
        // The turn toward the slot's rotation is a function of these alone (the world rotation it starts
        // from is the parent's times the local one). A car that shifts along the queue already faces the
        // slot's way: once a turn has left its local rotation as it was, the same inputs would again.
        const engine::Transform* parent = trans_->parent();
        const QueueTurn turn{parent ? parent->rotation() : Quaternion::identity(), trans_->localRotation(),
                             inQueueRot, lerpSpeed * 2 * rt};
        // Compares bits, not values: 0 and -0 count as different, which only costs working the
        // turn out again. A new member that brings padding into QueueTurn could make equal turns
        // look different.
        if (turnHeld_ && std::memcmp(&turn, &heldTurn_, sizeof turn) == 0) {
            trans_->SetPosition(position);
        } else {
            trans_->SetPositionAndRotation(position,
                                           Quaternion::Lerp(trans_->rotation(), inQueueRot, turn.share));
            const Quaternion after = trans_->localRotation();
            turnHeld_ = std::memcmp(&after, &turn.local, sizeof after) == 0;
            heldTurn_ = turn;
        }
    } else if (!showSkidmarks) {
        // At rest in its slot: every later frame would find it there and do nothing, until it is given a new
        // slot or sent off (each of which turns the update on again). Only the cannon moves a queued car,
        // and it gives the car its slot when it does; nothing moves the cannon.
        SetUpdating(false);
    }
}

// A wheel's world position from its parent's world matrix: the same value as its own world position, without
// working out (and keeping) the whole world placement of every wheel of every moving car each frame.
Vector3 Car::WheelPosition(const engine::Transform& wheel) {
    const engine::Transform* parent = wheel.parent();
    return parent ? parent->worldMatrix().MultiplyPoint(wheel.localPosition()) : wheel.position();
}

void Car::LaySkidmarks(float dt) {
    if (!showSkidmarks || !enabledBody)
        return;
    if (skidMarks) {
        const std::size_t wheels = enabledBody->wheelsTrans.size() < skidmarksID.size()
                                       ? enabledBody->wheelsTrans.size()
                                       : skidmarksID.size();
        for (std::size_t i = 0; i < wheels; ++i)
            skidmarksID[i] = skidMarks->AddSkidMark(WheelPosition(*enabledBody->wheelsTrans[i]),
                                                    Vector3::up(), skidmarkIntensity, skidmarksID[i]);
    }
    // The test comes before the step, so the last value can pass 1: at 20 ms a frame it goes 0.1,
    // 0.22 and on to 0.94, then 1.06, and stays there.
    if (skidmarkIntensity < 1)
        skidmarkIntensity += kSkidmarkGrowth * dt;
}

bool Car::IsLiveTrain(const engine::Collider* collider) {
    if (!collider)
        return false;
    // The search goes up through the parents, so a collider on a child of the train counts as the
    // train.
    const Train* train = collider->gameObject()->GetComponentInParent<Train>();
    return train && train->enabledTrain;
}

void Car::OnCollisionEnter(engine::Collision& collision) {
    if (state != State::forward || !IsLiveTrain(collision.collider))
        return;
    Disable(true);
    if (ExplosionManager* explosions = ExplosionManager::Instance())
        explosions->ShowExplosion(transform()->position(), 1.0f);
    if (GameManager* game = GameManager::Instance())
        game->GameOver();
    // The same train may already have set off a near miss through OnTriggerEnter; the crash takes
    // it back.
    if (NearMissAnimManager* nearMiss = NearMissAnimManager::Instance())
        nearMiss->CancelNearMiss();
    if (CarsCannon* cannon = Cannon())
        ++cannon->crashedCars;
}

void Car::OnTriggerEnter(engine::Collider& other) {
    if (state != State::forward || !IsLiveTrain(&other))
        return;
    if (NearMissAnimManager* nearMiss = NearMissAnimManager::Instance())
        nearMiss->ShowNearMiss();
}

}  // namespace Brivo
