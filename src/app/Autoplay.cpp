#include "app/Autoplay.h"

#include <iostream>
#include <vector>

#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/StartToAimPlace.h"
#include "level/Train.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Singleton.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "scoring/CurrencyManager.h"

namespace app {

namespace {

using Board = Brivo::BoardManager::Board;

// How far ahead a shot is checked: long enough for the car to cross the outermost rail.
constexpr float kHorizon = 0.9f;
constexpr float kStep = 1.0f / 60.0f;
// Closest a train piece's centre may come to the car's centre: half a car plus half a piece plus a margin.
constexpr float kClearance = 6.5f;
constexpr float kAimTurnSpeed = 60;  // the car's steering, degrees per second
// The shot leaves in the frame after the decision.
constexpr float kReactionDelay = 1.0f / 60.0f;
constexpr float kReloadDelay = 0.5f;
// A headless replay of a level is exact, so a retry that started like the lost run would lose the same way:
// each retry waits a little longer on the menu before it starts. After kMaxRestarts losses the bot moves on.
constexpr int kRetryPauseFrames = 23;
constexpr int kMaxRestarts = 40;
constexpr float kSlotTolerance = 0.5f;
// A touch low on the screen, inside the tap-to-play zones.
constexpr float kTouchX = 0.5f, kTouchY = 0.1f;

// Rotates `p` about the vertical axis through `pivot` by `degrees`.
engine::Vector3 Around(engine::Vector3 pivot, engine::Vector3 p, float degrees) {
    return pivot + engine::Quaternion::AngleAxis(degrees, engine::Vector3::up()) * (p - pivot);
}

std::vector<engine::BoxCollider*>& scratchBoxes() {
    static std::vector<engine::BoxCollider*> boxes;
    return boxes;
}

}  // namespace

Autoplay::Autoplay(int levels, std::ostream* out) : levels_(levels), out_(out ? out : &std::cout) {}

void Autoplay::Hold(engine::Engine& engine, bool held) {
    if (held == held_)
        return;
    engine::InputState& input = engine.input();
    const engine::Vector2 touch{kTouchX * static_cast<float>(input.screenWidth()),
                                kTouchY * static_cast<float>(input.screenHeight())};
    if (held)
        input.PointerDown(touch);
    else
        input.PointerUp(touch);
    held_ = held;
}

Autoplay::CarPath Autoplay::PredictPath(engine::Vector3 start, engine::Quaternion rotation, float speed,
                                        engine::Vector3 place, float aimAfter, float parkDistance) {
    CarPath path;
    engine::Vector3 pos = start;
    float travelled = 0;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        const float t = kStep * static_cast<float>(i);
        path.points[i] = pos;
        path.count = i + 1;
        if (engine::Vector3::Distance(pos, place) < parkDistance)
            break;
        if (t < kReactionDelay)
            continue;
        // The same steering the car does once it has passed the start-to-aim trigger.
        if (travelled >= aimAfter)
            rotation = engine::Quaternion::RotateTowards(
                rotation, engine::Quaternion::LookRotation(place - pos), kAimTurnSpeed * kStep);
        pos += rotation * engine::Vector3::forward() * (speed * kStep);
        travelled += speed * kStep;
    }
    return path;
}

bool Autoplay::PathIsClear(const Brivo::Platform& platform, const CarPath& path) {
    std::vector<engine::BoxCollider*>& boxes = scratchBoxes();
    for (const engine::Ref<Train>& trainRef : platform.trains1) {
        const Train* train = trainRef.get();
        if (!train || !train->enabledTrain || !train->gameObject()->activeInHierarchy())
            continue;
        const engine::Vector3 pivot = train->transform()->position();
        const float omega = train->trainVelocity.y;
        for (const auto* pieces : {&train->childsA, &train->childsB}) {
            for (const engine::Ref<engine::GameObject>& pieceRef : *pieces) {
                const engine::GameObject* piece = pieceRef.get();
                if (!piece || !piece->activeInHierarchy())
                    continue;
                boxes.clear();
                piece->GetComponents(boxes);
                for (const engine::BoxCollider* box : boxes) {
                    if (box->isTrigger())
                        continue;
                    const engine::Vector3 centre = piece->transform()->TransformPoint(box->center());
                    for (std::size_t i = 0; i < path.count; ++i) {
                        const float angle = omega * kStep * static_cast<float>(i);
                        if (engine::Vector3::Distance(path.points[i], Around(pivot, centre, angle)) <
                            kClearance)
                            return false;
                    }
                }
            }
        }
    }
    return true;
}

bool Autoplay::SafeToShoot(const Brivo::CarsCannon& cannon) const {
    const Brivo::Platform* platform = cannon.CurrentPlatform();
    if (!platform || !platform->carSpawnPoint || !platform->parking || cannon.carsQueue.empty() ||
        !cannon.carsQueue.front())
        return false;
    const engine::Transform* place = platform->parking->GetTargetParkingPlaceTrans();
    if (!place)
        return false;
    const Brivo::Car* car = cannon.carsQueue.front();
    const engine::Vector3 start = car->transform()->position();
    // A careful player waits for the next car to reach its place behind the spawn point.
    if (engine::Vector3::Distance(start, platform->carSpawnPoint->position()) > kSlotTolerance)
        return false;
    const engine::Vector3 forward = platform->carSpawnPoint->forward();
    float aimAfter = 0;
    if (const auto* aim = platform->GetComponentInChildren<Brivo::StartToAimPlace>())
        aimAfter = engine::Vector3::Dot(aim->transform()->position() - start, forward);
    const CarPath path = PredictPath(start, platform->carSpawnPoint->rotation(), cannon.carsSpeed,
                                     place->position(), aimAfter, car->startRotateTrigger);
    return PathIsClear(*platform, path);
}

void Autoplay::PrintLevelLine(engine::Engine& engine, const Brivo::CarsCannon* cannon, const char* result) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStartWall_).count();
    *out_ << "level " << Brivo::LevelManager::currentLevelID() + 1 << " result " << result << " restarts "
          << restartsThisLevel_ << " cars " << (cannon ? cannon->GetParkedCars() : 0);
    // The run's near misses and coins, as the coin balance counts them; "-" in a build without one.
    if (const Brivo::CurrencyManager* currency =
            engine::Singleton<Brivo::CurrencyManager>::Get("CurrencyManager", false))
        *out_ << " nearMisses " << static_cast<int>(currency->currentMisses) << " coins "
              << static_cast<int>(currency->currentCoins);
    else
        *out_ << " nearMisses - coins -";
    *out_ << " frames " << engine.time().frameCount - levelStartFrame_ << " wall " << wall << std::endl;
}

void Autoplay::BeforeFrame(engine::Engine& engine) {
    Brivo::GameManager* game = engine::Singleton<Brivo::GameManager>::Get("GameManager", false);
    Brivo::BoardManager* boards = engine::Singleton<Brivo::BoardManager>::Get("BoardManager", false);
    Brivo::CarsCannon* cannon = engine::Singleton<Brivo::CarsCannon>::Get("CarsCannon", false);
    if (!game || !boards || !cannon || Finished()) {
        Hold(engine, false);
        return;
    }
    if (!game->gameWin)
        winHandled_ = false;
    if (!game->gameOver)
        reloadAsked_ = false;

    const bool givingUp = game->gameOver && !reloadAsked_ && restartsThisLevel_ >= kMaxRestarts &&
                          boards->CurrentBoardIs(Board::continueGamePopup);
    if ((game->gameWin && !winHandled_) || givingUp) {
        winHandled_ = true;
        reloadAsked_ = givingUp;
        Hold(engine, false);
        PrintLevelLine(engine, cannon, givingUp ? "loss" : "win");
        ++levelsDone_;
        restartsThisLevel_ = 0;
        levelStartFrame_ = engine.time().frameCount;
        levelStartWall_ = std::chrono::steady_clock::now();
        if (!Finished())
            game->LoadNextLevel();
        return;
    }
    if (game->gameOver) {
        Hold(engine, false);
        if (!reloadAsked_ && boards->CurrentBoardIs(Board::continueGamePopup)) {
            reloadAsked_ = true;
            ++restartsThisLevel_;
            ++restartsTotal_;
            game->ReloadLevelAfterGameOver(kReloadDelay);
        }
        return;
    }
    const bool starting =
        boards->CurrentBoardIs(Board::mainMenu) && game->allowTapToDrive && !game->gameIsRunning;
    menuFrames_ = starting ? menuFrames_ + 1 : 0;
    if (starting && menuFrames_ <= restartsThisLevel_ * kRetryPauseFrames) {
        Hold(engine, false);
        return;
    }
    const bool playing = game->gameIsRunning && cannon->allowInput && !game->transitionToAnotherPlatform;
    // A press inside the shot interval would be kept and fired later, unchecked: press only when a shot
    // would leave at once, and keep holding only while the next one would be safe.
    const bool pressWouldWait = !held_ && cannon->nextShowTime >= engine::Time::time();
    Hold(engine, (starting || playing) && !pressWouldWait && SafeToShoot(*cannon));
}

}  // namespace app
