/*
 * Eases the camera after one target, with offsets and speed chosen by the state of the game.
 * Start() subscribes to level and game events; their handlers set the target, state, colours and
 * follow switches, and LateUpdate() turns these into movement. During a move to another platform
 * TransitCor() times when the camera follows, while LateUpdate() raises its speed.
 * FramingPullBack() moves the goal back along the line of sight until the parked cars fit the
 * usable part of the screen.
 */
#include "presentation/FallingBallCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "presentation/FallingBallColorManager.h"

namespace Brivo {

namespace {

constexpr const char* kTransitRoutine = "TransitCor";

// Bit for bit, so that a memo is used only where working it out anew gives the same bits.
template <typename T>
bool Same(const T& a, const T& b) {
    // Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals one with the same bits.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

engine::Transform* CurrentCameraTarget() {
    CarsCannon* cannon = CarsCannon::Instance();
    return cannon ? cannon->CurrentCameraTarget() : nullptr;
}

engine::Transform* NextCameraTarget() {
    CarsCannon* cannon = CarsCannon::Instance();
    return cannon ? cannon->NextCameraTarget() : nullptr;
}

}  // namespace

const char* FallingBallCamera::ToString(State s) {
    switch (s) {
        case State::mainMenu:
            return "mainMenu";
        case State::gamePlay:
            return "gamePlay";
        case State::gameOver:
            return "gameOver";
        case State::gameWin:
            return "gameWin";
        case State::transitToNextChunk:
            return "transitToNextChunk";
    }
    return "unknown";
}

// A null placement empties the target, and LateUpdate() then leaves the camera where it is.
void FallingBallCamera::SetTarget(engine::Ref<engine::GameObject>& target, engine::Transform* placement) {
    target.Reset(placement ? placement->gameObject() : nullptr);
}

void FallingBallCamera::Start() {
    myTrans_ = transform();
    targetTrans.Reset();
    // A manager that is null here is not asked for again later, so its events never reach this
    // camera.
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->OnLevelLoadStarts.Add(this, &FallingBallCamera::HandleLevelLoadStarts);
        levels->OnLevelLoadIsDone.Add(this, &FallingBallCamera::HandleLevelLoadIsDone);
        levels->OnLevelNextChunk.Add(this, &FallingBallCamera::HandleLevelNextChunk);
    }
    if (GameManager* game = GameManager::Instance()) {
        game->OnGameOver.Add(this, &FallingBallCamera::HandleGameOver);
        game->OnGameWin.Add(this, &FallingBallCamera::HandleGameWin);
        game->OnGameRun.Add(this, &FallingBallCamera::HandleLevelRun);
        game->OnStartTransitToAnotherPlatform.Add(this,
                                                  &FallingBallCamera::HandleStartTransitionToAnotherPlatform);
        game->OnEndTransitToAnotherPlatform.Add(this,
                                                &FallingBallCamera::HandleEndTransitionToAnotherPlatform);
    }
    state = State::mainMenu;
}

void FallingBallCamera::OnDestroy() {
    // Each Add in Start() has its Remove here. A new handler needs both, or the event would go on
    // calling a destroyed camera.
    if (GameManager* game = engine::Singleton<GameManager>::Get("GameManager", false)) {
        game->OnGameOver.Remove(this, &FallingBallCamera::HandleGameOver);
        game->OnGameWin.Remove(this, &FallingBallCamera::HandleGameWin);
        game->OnGameRun.Remove(this, &FallingBallCamera::HandleLevelRun);
        game->OnStartTransitToAnotherPlatform.Remove(
            this, &FallingBallCamera::HandleStartTransitionToAnotherPlatform);
        game->OnEndTransitToAnotherPlatform.Remove(this,
                                                   &FallingBallCamera::HandleEndTransitionToAnotherPlatform);
    }
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false)) {
        levels->OnLevelLoadStarts.Remove(this, &FallingBallCamera::HandleLevelLoadStarts);
        levels->OnLevelLoadIsDone.Remove(this, &FallingBallCamera::HandleLevelLoadIsDone);
        levels->OnLevelNextChunk.Remove(this, &FallingBallCamera::HandleLevelNextChunk);
    }
}

void FallingBallCamera::Debug(const char* handler) const {
    if (showDebug)
        engine::Log::Error(std::string("Camera :: ") + handler);
}

void FallingBallCamera::SetFollowing(bool follow) {
    SET_POS = follow;
    SET_ROT = follow;
}

void FallingBallCamera::SetColors(engine::Color color) {
    // Background and fog share one colour, so distant objects fade into the background without a
    // visible edge.
    if (engine::Camera* main = engine::Camera::main())
        main->backgroundColor = color;
    engine::RenderSettings::fogColor = color;
}

void FallingBallCamera::HandleLevelLoadStarts() {
    Debug("HandleLevelLoadStarts");
    engine::RenderSettings::fogStartDistance = fogStart;
    engine::RenderSettings::fogEndDistance = fogEnd;
}

void FallingBallCamera::HandleLevelLoadIsDone() {
    Debug("HandleLevelLoadIsDone");
    SetTarget(targetTrans, CurrentCameraTarget());
    state = State::mainMenu;
    if (FallingBallColorManager* colors = FallingBallColorManager::Instance())
        SetColors(colors->FogColorMainMenu());
    // Stopped before following is switched on; a routine still waiting would change the switches
    // again later.
    StopRoutine(kTransitRoutine);
    SetFollowing(true);
}

void FallingBallCamera::HandleLevelRun() {
    Debug("HandleLevelRun");
    state = State::gamePlay;
    if (FallingBallColorManager* colors = FallingBallColorManager::Instance())
        SetColors(colors->FogColorGameplay());
    // Releases the hold that TransitCor() leaves at its end.
    SetFollowing(true);
}

void FallingBallCamera::HandleGameOver() {
    Debug("HandleGameOver");
    state = State::gameOver;
    // The target stays the same; only the offsets and speed of the gameOver state take over.
    SetFollowing(true);
}

void FallingBallCamera::HandleGameWin() {
    Debug("HandleGameWin");
}

void FallingBallCamera::HandleLevelNextChunk() {
    Debug("HandleLevelNextChunk");
}

void FallingBallCamera::HandleStartTransitionToAnotherPlatform() {
    Debug("HandleStartTransitionToAnotherPlatform");
    engine::Transform* next = NextCameraTarget();
    // Without a next target the camera keeps to the current one instead of losing its target.
    SetTarget(targetTrans, next ? next : CurrentCameraTarget());
    state = State::transitToNextChunk;
    // LateUpdate() raises this speed during the move, so it is set back here; otherwise each move
    // would begin at the speed the last one reached.
    transitCameraSpeed = stateSpeed[static_cast<int>(State::transitToNextChunk)];
    RestartRoutine(kTransitRoutine, TransitCor());
}

engine::Routine FallingBallCamera::TransitCor() {
    // Hold still while the cars begin to leave, follow, then stay where the camera arrived until a handler
    // releases it again.
    SetFollowing(false);
    // Real seconds, to match the unscaled time that LateUpdate() moves by.
    co_await engine::WaitForSecondsRealtime(transitCameraDelay);
    SetFollowing(true);
    co_await engine::WaitForSecondsRealtime(kTransitFollowSeconds);
    SetFollowing(false);
}

// Changes only the target and state; the follow switches stay as TransitCor() left them. Without a
// target the state stays transitToNextChunk.
void FallingBallCamera::HandleEndTransitionToAnotherPlatform() {
    Debug("HandleEndTransitionToAnotherPlatform");
    SetTarget(targetTrans, CurrentCameraTarget());
    if (targetTrans)
        state = State::gamePlay;
}

// Covers the share dt * speed of the remaining way each frame, so the camera slows as it nears the
// goal: at speed 3 and dt 0.02 it moves 6 percent of the distance left.
void FallingBallCamera::LateUpdate() {
    engine::GameObject* target = targetTrans.get();
    if (!target || !myTrans_)
        return;
    const engine::Transform* goal = target->transform();
    const float dt = engine::Time::unscaledDeltaTime();
    const int s = static_cast<int>(state);
    GameManager* game = GameManager::Instance();
    // The manager's flag picks the speed, while state picks the offsets. The two are set in
    // different places and need not change in the same frame.
    const bool transit = game && game->transitionToAnotherPlatform;
    // The offset is multiplied on the right, so it turns about the target's own axes, not the
    // world's. The position below needs this rotation too, even when SET_ROT is off.
    const engine::Quaternion goalRot = goal->rotation() * offsetTurn_.Get(deltaRot[s], [&] {
        return engine::Quaternion::Euler(deltaRot[s]);
    });
    if (SET_POS) {
        // The offset is in the target's own space, so it turns with the target.
        engine::Vector3 goalPos = goal->TransformPoint(deltaPos[s]);
        goalPos -= goalRot * engine::Vector3::forward() * FramingPullBack(*goal, goalPos, goalRot);
        if (transit) {
            myTrans_->SetPosition(
                engine::Vector3::Lerp(myTrans_->position(), goalPos, dt * transitCameraSpeed));
            // Raised only while the position follows, so the delay in TransitCor() does not use up
            // any of the acceleration. The rotation below already uses the raised speed.
            transitCameraSpeed += transitCameraSpeedAcceleration * dt;
        } else {
            myTrans_->SetPosition(engine::Vector3::Lerp(myTrans_->position(), goalPos, dt * stateSpeed[s]));
        }
    }
    if (SET_ROT) {
        const float speed = transit ? transitCameraSpeed : stateSpeed[s];
        myTrans_->SetRotation(engine::Quaternion::Slerp(myTrans_->rotation(), goalRot, dt * speed));
    }
}

// Gives the distance to back off from position, looking along rotation, and is never negative:
// framing can move the camera away but not closer. It is 0 when framing is off, in other states,
// or when the target has no platform with parking. Position and rotation are those of the goal,
// not of the camera on its way there, so the result does not depend on how far the easing has
// come.
float FallingBallCamera::FramingPullBack(const engine::Transform& target, engine::Vector3 position,
                                         engine::Quaternion rotation) const {
    if (!frameParking ||
        (state != State::gamePlay && state != State::gameWin && state != State::transitToNextChunk))
        return 0;
    const Platform* platform = target.gameObject()->GetComponent<Platform>();
    const engine::Camera* camera = engine::Camera::main();
    if (!platform || !platform->parking || !camera)
        return 0;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    if (width <= 0 || height <= 0)
        return 0;
    // The usable screen as tangents of the view: side margins, the bottom margin, and the top at the bar.
    const float tanV = std::tan(camera->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    // The field of view is vertical, so the width follows from the aspect: 60 degrees on a 1080 x
    // 1920 screen give tanV 0.577 and tanH 0.325.
    const float tanH = tanV * width / height;
    // The margin is a share of the whole screen and is taken from both sides: 0.05 leaves 0.9 of
    // the tangent. It must stay below 0.5, since across and below are divisors further down.
    const float across = tanH * (1 - 2 * frameMargin);
    const float below = tanV * (1 - 2 * frameMargin);
    // Top is a share of the screen height counted from the bottom, so 0.5 is the centre line. A
    // bar whose lower edge is at 0.85, with a margin of 0.05, gives top 0.8 and above = 0.6 *
    // tanV.
    float top = 1 - frameMargin;
    if (const engine::Canvas* canvas = headsUpCanvas.get())
        top = std::min(top, canvas->CanvasToScreen({0, headsUpBottom}).y / height - frameMargin);
    const float above = tanV * (2 * top - 1);
    // With the top at or under the centre line, above is no longer a valid divisor, and no
    // distance could bring a corner seen above the centre into the usable area.
    if (above <= 0)
        return 0;
    const std::vector<engine::Transform*>& places = platform->parking->currentParkingPlacesTrans;
    FramingMemo& memo = framingMemo_;
    // The memo has room for kMemoPlaces places; a longer list is worked out anew on each call.
    const bool fits = places.size() <= kMemoPlaces;
    // The cached distance holds only while the view, the limits and the places are unchanged;
    // worldVersion() tells when a place has moved. A new input to the loop below that can change
    // must join this comparison, or an old distance would be returned.
    if (fits && memo.parking == platform->parking && memo.count == places.size() &&
        Same(memo.position, position) && Same(memo.rotation, rotation) && Same(memo.across, across) &&
        Same(memo.below, below) && Same(memo.above, above) &&
        std::equal(places.begin(), places.end(), memo.places.begin(),
                   [](const engine::Transform* place, auto& seen) {
                       return place == seen.first && place->worldVersion() == seen.second;
                   }))
        return memo.pullBack;
    // Backing off by d along the line of sight adds d to every point's depth and leaves its offsets: the
    // least d that brings each corner of each parked car inside the usable screen.
    const engine::Quaternion toView = engine::Quaternion::Inverse(rotation);
    float pullBack = 0;
    for (const engine::Transform* place : places) {
        for (const float x : {-1.0f, 1.0f}) {
            // Height runs from 0 to 1 but the sides from -1 to 1: a place's origin is at the foot
            // of the car, so parkedCarExtent holds half sizes in x and z and the full height in y.
            for (const float y : {0.0f, 1.0f}) {
                for (const float z : {-1.0f, 1.0f}) {
                    const engine::Vector3 corner = place->TransformPoint(
                        {x * parkedCarExtent.x, y * parkedCarExtent.y, z * parkedCarExtent.z});
                    const engine::Vector3 view = toView * (corner - position);
                    // A corner is inside when |x| <= across * (z + d), so d must be at least |x| /
                    // across - z. With x = 3, across = 0.3 and z = 8 that is 10 - 8 = 2. The
                    // largest need of all corners wins.
                    pullBack = std::max(pullBack, std::fabs(view.x) / across - view.z);
                    // The same rule upwards and downwards, with separate limits because the bar
                    // takes room only at the top: y = 2, above = 0.4 and z = 4 need 5 - 4 = 1.
                    pullBack = std::max(pullBack, (view.y >= 0 ? view.y / above : -view.y / below) - view.z);
                }
            }
        }
    }
    // Stored with the same values that the test above compares, the place versions included, so
    // the next call with an unchanged view skips the loop.
    if (fits) {
        memo.parking = platform->parking;
        memo.position = position;
        memo.rotation = rotation;
        memo.across = across;
        memo.below = below;
        memo.above = above;
        memo.count = places.size();
        for (std::size_t i = 0; i < places.size(); ++i)
            memo.places[i] = {places[i], places[i]->worldVersion()};
        memo.pullBack = pullBack;
    }
    return pullBack;
}

}  // namespace Brivo
