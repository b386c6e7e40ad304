#include "app/Autoplay.h"

#include <algorithm>
#include <bit>
#include <iostream>

#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/StartToAimPlace.h"
#include "level/Train.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/ui/UiEventSystem.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"
#include "screens/ContinueGameController.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ResultScreenController.h"
#include "services/PluginsBinding.h"

namespace app {

namespace {

using Board = Brivo::BoardManager::Board;

constexpr float kAimTurnSpeed = 60;  // the car's steering, degrees per second
// The shot leaves in the frame after the decision.
constexpr float kReactionDelay = 1.0f / 60.0f;
// A headless replay of a level is exact, so a retry that started like the lost run would lose the same way:
// each retry waits a little longer on the menu before it starts. After kMaxRestarts losses the bot moves on.
constexpr int kRetryPauseFrames = 23;
constexpr int kMaxRestarts = 40;
constexpr float kSlotTolerance = 0.5f;
// A touch low on the screen, inside the tap-to-play zones.
constexpr float kTouchX = 0.5f, kTouchY = 0.1f;
// How long the bot waits for a rewarded video to report before it moves on (real seconds).
constexpr double kVideoPatience = 20;

// Room for the pieces of three holders of two long trains; more only grows the caches once.
constexpr std::size_t kPiecesReserved = 128;
constexpr std::size_t kComponentsPerPiece = 4;
// The float error of a predicted distance is a few units in the last place of the coordinates; a step is
// skipped only when it is this much beyond the clearance, so skipping never changes an answer.
constexpr float kSlackPerUnit = 1e-4f;
constexpr float kSlack = 1e-3f;

float LargestCoordinate(engine::Vector3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

}  // namespace

Autoplay::Autoplay(int levels, std::ostream* out) : levels_(levels), out_(out ? out : &std::cout) {
    pieces_.reserve(kPiecesReserved);
    components_.reserve(kPiecesReserved * kComponentsPerPiece);
}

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
    for (std::size_t i = 0; i < path.count; ++i) {
        if (i > 0)
            path.carStep =
                std::max(path.carStep, engine::Vector3::Distance(path.points[i - 1], path.points[i]));
        path.extent = std::max(path.extent, LargestCoordinate(path.points[i]));
    }
    return path;
}

const engine::Quaternion& Autoplay::TurnTable::At(std::size_t step) {
    if (!known[step]) {
        turns[step] =
            engine::Quaternion::AngleAxis(omega * kStep * static_cast<float>(step), engine::Vector3::up());
        known[step] = true;
    }
    return turns[step];
}

Autoplay::TurnTable& Autoplay::TurnsFor(float omega) {
    for (TurnTable& table : turnTables_)
        if (table.used && std::bit_cast<std::uint32_t>(table.omega) == std::bit_cast<std::uint32_t>(omega))
            return table;
    TurnTable& table = turnTables_[nextTurnTable_];
    nextTurnTable_ = (nextTurnTable_ + 1) % turnTables_.size();
    table.omega = omega;
    table.used = true;
    table.known.reset();
    return table;
}

// Whether the box centre `centre`, turning about the vertical axis through `pivot` by the table's turn for
// each step, comes within the clearance of the car at any step. A step is evaluated only when the distance
// at the last evaluated one could have shrunk to the clearance by then: per step the car moves at most
// `carStep` and the centre at most its radius times the turn of one step (`turnStep`, radians).
bool Autoplay::Meets(const CarPath& path, engine::Vector3 pivot, engine::Vector3 centre, TurnTable& turns,
                     float turnStep) {
    const engine::Vector3 offset = centre - pivot;
    const float radius = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float closing = (path.carStep + radius * turnStep) * (1 + kSlackPerUnit);
    const float slack =
        kSlack + kSlackPerUnit * (path.extent + LargestCoordinate(pivot) + LargestCoordinate(centre));
    for (std::size_t i = 0; i < path.count;) {
        const engine::Vector3 turned = pivot + turns.At(i) * offset;
        const float distance = engine::Vector3::Distance(path.points[i], turned);
        if (distance < kClearance)
            return true;
        // NaN or a gap too small to jump over both read as one step.
        const float stepsAway = (distance - kClearance - slack) / closing;
        i += stepsAway >= 2
                 ? static_cast<std::size_t>(std::min(stepsAway, static_cast<float>(kMaxPathPoints)))
                 : 1;
    }
    return false;
}

const Autoplay::PieceEntry& Autoplay::PieceAt(std::size_t index, const engine::GameObject& piece) {
    const auto& components = piece.components();
    if (index < pieces_.size()) {
        const PieceEntry& entry = pieces_[index];
        bool same = entry.piece.get() == &piece && entry.count == components.size();
        for (std::size_t k = 0; same && k < entry.count; ++k)
            same = components_[entry.first + k].component.get() == components[k].get();
        if (same)
            return entry;
        // The walk met another piece here, or this one changed: what was learnt from here on is redone.
        components_.resize(entry.first);
        pieces_.resize(index);
    }
    PieceEntry& entry = pieces_.emplace_back();
    entry.piece.Reset(&piece);
    entry.first = components_.size();
    entry.count = components.size();
    for (const auto& component : components)
        components_.push_back({engine::Ref<const engine::Component>(component.get()),
                               dynamic_cast<const engine::BoxCollider*>(component.get())});
    return entry;
}

Autoplay::Turning Autoplay::TurningOf(const Train& train) {
    const float omega = train.trainVelocity.y;
    return {train.transform()->position(), &TurnsFor(omega),
            std::fabs(omega * kStep) * engine::Mathf::Deg2Rad};
}

bool Autoplay::BoxMeets(const CarPath& path, const Turning& turning, const engine::GameObject& piece,
                        const engine::BoxCollider& box) {
    const engine::Vector3 centre = piece.transform()->TransformPoint(box.center());
    return Meets(path, turning.pivot, centre, *turning.turns, turning.turnStep);
}

// The box is looked at only where the walk would look at it: the same train, piece and component, each
// still live, so a meeting here is a meeting the walk would find.
bool Autoplay::MetBoxMeetsAgain(const Brivo::Platform& platform, const CarPath& path) {
    if (met_.platform.get() != &platform || met_.train >= platform.trains1.size())
        return false;
    const Train* train = platform.trains1[met_.train].get();
    if (!train || !train->enabledTrain || !train->gameObject()->activeInHierarchy())
        return false;
    const auto& pieces = met_.listB ? train->childsB : train->childsA;
    if (met_.piece >= pieces.size())
        return false;
    const engine::GameObject* piece = pieces[met_.piece].get();
    if (!piece || !piece->activeInHierarchy() || met_.component >= piece->components().size())
        return false;
    const engine::BoxCollider* box = met_.box.get();
    if (!box || piece->components()[met_.component].get() != box || box->isTrigger())
        return false;
    return BoxMeets(path, TurningOf(*train), *piece, *box);
}

bool Autoplay::PathIsClear(const Brivo::Platform& platform, const CarPath& path) {
    if (MetBoxMeetsAgain(platform, path))
        return false;
    met_ = {};
    // The pieces are met in the same order every call, so the index of the walk finds each one's entry.
    std::size_t walk = 0;
    for (std::size_t t = 0; t < platform.trains1.size(); ++t) {
        const Train* train = platform.trains1[t].get();
        if (!train || !train->enabledTrain || !train->gameObject()->activeInHierarchy())
            continue;
        const Turning turning = TurningOf(*train);
        for (const bool listB : {false, true}) {
            const auto& pieces = listB ? train->childsB : train->childsA;
            for (std::size_t p = 0; p < pieces.size(); ++p) {
                const engine::GameObject* piece = pieces[p].get();
                if (!piece || !piece->activeInHierarchy())
                    continue;
                const PieceEntry& entry = PieceAt(walk++, *piece);
                for (std::size_t k = 0; k < entry.count; ++k) {
                    const engine::BoxCollider* box = components_[entry.first + k].box;
                    if (!box || box->isTrigger() || !BoxMeets(path, turning, *piece, *box))
                        continue;
                    met_ = {engine::Ref<const Brivo::Platform>(&platform), t, p, k, listB,
                            engine::Ref<const engine::BoxCollider>(box)};
                    return false;
                }
            }
        }
    }
    return true;
}

const Brivo::StartToAimPlace* Autoplay::AimTrigger(const Brivo::Platform& platform) {
    // A platform has one aim trigger: it is searched for again only when the platform changes or the one
    // found is gone or switched off, which is when the search could answer differently.
    const Brivo::StartToAimPlace* aim = aim_.get();
    if (aimPlatform_.get() != &platform || !aim || !aim->gameObject()->activeInHierarchy()) {
        aim = platform.GetComponentInChildren<Brivo::StartToAimPlace>();
        aimPlatform_.Reset(&platform);
        aim_.Reset(aim);
    }
    return aim;
}

const Autoplay::CarPath& Autoplay::PathFor(engine::Vector3 start, engine::Quaternion rotation, float speed,
                                           engine::Vector3 place, float aimAfter, float parkDistance) {
    // A car waiting in its slot for a place that stays put has the same path frame after frame.
    const PathInputs inputs{start.x, start.y, start.z, rotation.x, rotation.y, rotation.z,  rotation.w,
                            speed,   place.x, place.y, place.z,    aimAfter,   parkDistance};
    return path_.Get(inputs,
                     [&] { return PredictPath(start, rotation, speed, place, aimAfter, parkDistance); });
}

bool Autoplay::SafeToShoot(const Brivo::CarsCannon& cannon) {
    const Brivo::Platform* platform = cannon.CurrentPlatform();
    if (!platform || !platform->carSpawnPoint || !platform->parking || cannon.carsQueue.empty() ||
        !cannon.carsQueue.front())
        return false;
    const engine::Transform* place = platform->parking->GetTargetParkingPlaceTrans();
    if (!place)
        return false;
    const Brivo::Car* car = cannon.carsQueue.front();
    const engine::Vector3 start = car->transform()->position();
    // A careful player waits for the next car to reach its place behind the spawn point; the path check
    // covers about a second of driving, which from there reaches past the last rail but from far back in the
    // queue would not.
    if (engine::Vector3::Distance(start, platform->carSpawnPoint->position()) > kSlotTolerance)
        return false;
    const engine::Vector3 forward = platform->carSpawnPoint->forward();
    float aimAfter = 0;
    if (const Brivo::StartToAimPlace* aim = AimTrigger(*platform))
        aimAfter = engine::Vector3::Dot(aim->transform()->position() - start, forward);
    const CarPath& path = PathFor(start, platform->carSpawnPoint->rotation(), cannon.carsSpeed,
                                  place->position(), aimAfter, car->startRotateTrigger);
    return PathIsClear(*platform, path);
}

bool Autoplay::Click(engine::Engine& engine, const char* name) {
    engine::Button* button = engine::UiEventSystem::FindActiveButton(name);
    engine::Vector2 point;
    // Only a button that a press there would really press: in place, interactable and not covered.
    if (!button || !engine::UiEventSystem::ScreenPointOfButton(button, point) ||
        engine::UiEventSystem::ButtonAt(point) != button)
        return false;
    engine.input().PointerDown(point);
    releasePending_ = true;
    releaseAt_ = point;
    return true;
}

void Autoplay::OnContinuePopup(engine::Engine& engine) {
    const Brivo::ContinueGameController* popup =
        engine::Singleton<Brivo::ContinueGameController>::Get("ContinueGameController", false);
    const Brivo::PluginsBinding* plugins =
        engine::Singleton<Brivo::PluginsBinding>::Get("PluginsBinding", false);
    // A continue is asked for once per loss; while its video plays the bot waits.
    const double now = engine.time().unscaledTime;
    if (continueAsked_ && plugins && plugins->bonusType == Brivo::PluginsBinding::BonusType::continueGame &&
        now - videoAskedAt_ < kVideoPatience)
        return;
    if (!continueAsked_ && popup && popup->continueButton && popup->continueButton->show &&
        Click(engine, "Button_Resume")) {
        continueAsked_ = true;
        videoAskedAt_ = now;
        return;
    }
    if (popup && popup->noThanxButton && popup->noThanxButton->show && Click(engine, "Button_Restart")) {
        reloadAsked_ = true;
        ++restartsThisLevel_;
        ++restartsTotal_;
    }
}

void Autoplay::OnResultScreen(engine::Engine& engine, const Brivo::CarsCannon* cannon) {
    Brivo::BoardManager* boards = engine::Singleton<Brivo::BoardManager>::Get("BoardManager", false);
    if (boards->CurrentBoardIs(Board::rateMePopup)) {
        Click(engine, "Button_NO");
        return;
    }
    if (!boards->CurrentBoardIs(Board::resultScreen))
        return;
    const Brivo::ResultScreenController* result =
        engine::Singleton<Brivo::ResultScreenController>::Get("ResultScreenController", false);
    const Brivo::PluginsBinding* plugins =
        engine::Singleton<Brivo::PluginsBinding>::Get("PluginsBinding", false);
    const double now = engine.time().unscaledTime;
    if (doubleAsked_ && plugins && plugins->bonusType == Brivo::PluginsBinding::BonusType::doubleCoins &&
        now - videoAskedAt_ < kVideoPatience)
        return;
    if (!doubleAsked_ && result && result->showDoubleCoinsObject && result->showDoubleCoinsObject->show &&
        Click(engine, "Button_DoubleCoinsForVideo")) {
        doubleAsked_ = true;
        videoAskedAt_ = now;
        return;
    }
    // Looking a button up walks the whole user interface: only once the panel that holds it shows.
    const Brivo::ResultScreenAnim* anim = result ? result->resultScreenAnim.get() : nullptr;
    if (!anim || !anim->hideResultScreenButton || !anim->hideResultScreenButton->show)
        return;
    const engine::Button* next = engine::UiEventSystem::FindActiveButton("Button_HideResultScreen");
    engine::Vector2 point;
    if (!next || !engine::UiEventSystem::ScreenPointOfButton(next, point) ||
        engine::UiEventSystem::ButtonAt(point) != next)
        return;
    PrintLevelLine(engine, cannon, "win");
    ++levelsDone_;
    restartsThisLevel_ = 0;
    levelStartFrame_ = engine.time().frameCount;
    levelStartWall_ = std::chrono::steady_clock::now();
    if (!Finished())
        Click(engine, "Button_HideResultScreen");
}

void Autoplay::PrintLevelLine(engine::Engine& engine, const Brivo::CarsCannon* cannon, const char* result) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStartWall_).count();
    *out_ << "level " << Brivo::LevelManager::ShownLevelNumber(Brivo::LevelManager::currentLevelID())
          << " result " << result << " restarts " << restartsThisLevel_ << " cars "
          << (cannon ? cannon->GetParkedCars() : 0);
    // The run's near misses and coins, as the coin balance counts them; "-" in a build without one.
    const Brivo::CurrencyManager* currency =
        engine::Singleton<Brivo::CurrencyManager>::Get("CurrencyManager", false);
    if (currency)
        *out_ << " nearMisses " << static_cast<int>(currency->currentMisses) << " coins "
              << static_cast<int>(currency->currentCoins);
    else
        *out_ << " nearMisses - coins -";
    // The points the result screen counted, and what it paid on top of the run's coins (the double-coins
    // video).
    const Brivo::PointsManager* points = engine::Singleton<Brivo::PointsManager>::Get("PointsManager", false);
    *out_ << " points " << (points ? points->points : 0) << " coinsPaid "
          << (currency && winHandled_ ? static_cast<int>(currency->coinsValue) - balanceAtWin_ : 0);
    *out_ << " frames " << engine.time().frameCount - levelStartFrame_ << " wall " << wall << std::endl;
}

void Autoplay::BeforeFrame(engine::Engine& engine) {
    Brivo::GameManager* game = engine::Singleton<Brivo::GameManager>::Get("GameManager", false);
    Brivo::BoardManager* boards = engine::Singleton<Brivo::BoardManager>::Get("BoardManager", false);
    Brivo::CarsCannon* cannon = engine::Singleton<Brivo::CarsCannon>::Get("CarsCannon", false);
    if (releasePending_) {
        engine.input().PointerUp(releaseAt_);
        releasePending_ = false;
        return;
    }
    if (!game || !boards || !cannon || Finished()) {
        Hold(engine, false);
        return;
    }
    // A daily bonus that opens (at start-up or over the result screen) takes its claim, as a player would.
    if (boards->CurrentBoardIs(Board::dailyBonus)) {
        Hold(engine, false);
        Click(engine, "ButtonGet");
        return;
    }
    if (!game->gameWin) {
        winHandled_ = false;
        doubleAsked_ = false;
    }
    if (!game->gameOver) {
        reloadAsked_ = false;
        continueAsked_ = false;
    }

    const bool givingUp = game->gameOver && !reloadAsked_ && restartsThisLevel_ >= kMaxRestarts &&
                          boards->CurrentBoardIs(Board::continueGamePopup);
    if (givingUp) {
        reloadAsked_ = true;
        Hold(engine, false);
        PrintLevelLine(engine, cannon, "loss");
        ++levelsDone_;
        restartsThisLevel_ = 0;
        levelStartFrame_ = engine.time().frameCount;
        levelStartWall_ = std::chrono::steady_clock::now();
        if (!Finished())
            game->LoadNextLevel();
        return;
    }
    if (game->gameWin) {
        Hold(engine, false);
        if (!winHandled_) {
            winHandled_ = true;
            const Brivo::CurrencyManager* currency = Brivo::CurrencyManager::Instance();
            balanceAtWin_ = currency ? static_cast<int>(currency->coinsValue) : 0;
        }
        OnResultScreen(engine, cannon);
        return;
    }
    if (game->gameOver) {
        Hold(engine, false);
        if (!reloadAsked_ && boards->CurrentBoardIs(Board::continueGamePopup))
            OnContinuePopup(engine);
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
    const bool pressWouldWait = !held_ && !cannon->ShotIntervalOver(engine::Time::time());
    Hold(engine, (starting || playing) && !pressWouldWait && SafeToShoot(*cannon));
}

}  // namespace app
