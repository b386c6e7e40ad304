// The --autoplay bot: plays from the main menu like a careful player. It holds a touch in a tap-to-play zone,
// keeps the touch held while no live train of the current platform would reach the path of the next car in
// time, and goes through the screens with their buttons: after a loss it continues for a video when the popup
// offers it, else restarts; after a win it watches the double-coins video when offered, declines the rate-me
// prompt and presses next. It prints one line per level won (level, result, restarts, cars, near misses,
// coins, points, coins paid on the result screen, frames, wall time). It reads the game's state directly: it
// is a harness, not a player.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/core/KeptResult.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class BoxCollider;
class Component;
class Engine;
class GameObject;
}  // namespace engine

class Train;

namespace Brivo {
class CarsCannon;
class Platform;
class StartToAimPlace;
}  // namespace Brivo

namespace app {

class Autoplay {
  public:
    // levels = 0 plays on without end.
    explicit Autoplay(int levels, std::ostream* out = nullptr);

    // Decides the pointer for the frame about to run.
    void BeforeFrame(engine::Engine& engine);
    bool Finished() const { return levels_ > 0 && levelsDone_ >= levels_; }
    int levelsDone() const { return levelsDone_; }
    int restarts() const { return restartsTotal_; }

    // One step of a predicted path, and the closest a train piece's centre may come to the car's centre:
    // half a car plus half a piece plus a margin.
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr float kClearance = 6.5f;
    // How far ahead a shot is checked, about a second: long enough for the car to cross the outermost rail.
    static constexpr std::size_t kMaxPathPoints = 64;

    // Where the next car will be, one point per step, from the shot until it starts its parking slide:
    // straight along `rotation`, steering at the place once it has travelled `aimAfter`.
    // With it, how far the car goes in one step at most and how far the path reaches from the origin.
    struct CarPath {
        std::array<engine::Vector3, kMaxPathPoints> points{};
        std::size_t count = 0;
        float carStep = 0;
        float extent = 0;
    };
    static CarPath PredictPath(engine::Vector3 start, engine::Quaternion rotation, float speed,
                               engine::Vector3 place, float aimAfter, float parkDistance);
    // Whether every live train of `platform` keeps clear of `path`, predicted from its angular speed. Keeps
    // what it learnt of the platform's pieces for the next call, and looks first at the box that met the
    // last path: while the bot waits for a gap it mostly meets this one again.
    bool PathIsClear(const Brivo::Platform& platform, const CarPath& path);

  private:
    // The turn of a holder after each step of a path, for one angular speed. A step's turn is worked out
    // when it is first asked for: a reversing train changes its speed every frame.
    struct TurnTable {
        float omega = 0;
        bool used = false;
        std::bitset<kMaxPathPoints> known;
        std::array<engine::Quaternion, kMaxPathPoints> turns{};
        const engine::Quaternion& At(std::size_t step);
    };
    // The components one train piece had when it was last looked at (a range of the component entries),
    // and which of them are boxes.
    struct PieceEntry {
        engine::Ref<const engine::GameObject> piece;
        std::size_t first = 0, count = 0;
    };
    struct ComponentEntry {
        engine::Ref<const engine::Component> component;
        const engine::BoxCollider* box = nullptr;
    };
    // What a path is predicted from: start, rotation, speed, place, aim distance and parking distance.
    using PathInputs = std::array<float, 13>;

    void Hold(engine::Engine& engine, bool held);
    // Presses the active, clickable button named `name` (released the next frame); false when there is none.
    bool Click(engine::Engine& engine, const char* name);
    void OnContinuePopup(engine::Engine& engine);
    void OnResultScreen(engine::Engine& engine, const Brivo::CarsCannon* cannon);
    void PrintLevelLine(engine::Engine& engine, const Brivo::CarsCannon* cannon, const char* result);
    bool SafeToShoot(const Brivo::CarsCannon& cannon);
    const Brivo::StartToAimPlace* AimTrigger(const Brivo::Platform& platform);
    const CarPath& PathFor(engine::Vector3 start, engine::Quaternion rotation, float speed,
                           engine::Vector3 place, float aimAfter, float parkDistance);
    TurnTable& TurnsFor(float omega);
    static bool Meets(const CarPath& path, engine::Vector3 pivot, engine::Vector3 centre, TurnTable& turns,
                      float turnStep);
    const PieceEntry& PieceAt(std::size_t index, const engine::GameObject& piece);
    // How a train turns its pieces: about its pivot, by its table's turn each step.
    struct Turning {
        engine::Vector3 pivot;
        TurnTable* turns;
        float turnStep;
    };
    Turning TurningOf(const Train& train);
    static bool BoxMeets(const CarPath& path, const Turning& turning, const engine::GameObject& piece,
                         const engine::BoxCollider& box);
    // The box the last check found meeting its path, by where the walk of the platform met it: the train's
    // index, which of its piece lists, the piece's index and the box's index among its components.
    struct MetBox {
        engine::Ref<const Brivo::Platform> platform;
        std::size_t train = 0, piece = 0, component = 0;
        bool listB = false;
        engine::Ref<const engine::BoxCollider> box;
    };
    bool MetBoxMeetsAgain(const Brivo::Platform& platform, const CarPath& path);

    int levels_;
    std::ostream* out_;
    int levelsDone_ = 0;
    int restartsTotal_ = 0;
    int restartsThisLevel_ = 0;
    int menuFrames_ = 0;
    bool held_ = false;
    bool winHandled_ = false;
    bool reloadAsked_ = false;
    // Screen buttons: a press waiting for its release, the continue asked for in this loss, the double-coins
    // video asked for on this result, when the last video was asked for, and the balance as the level was
    // won.
    bool releasePending_ = false;
    engine::Vector2 releaseAt_{};
    bool continueAsked_ = false;
    bool doubleAsked_ = false;
    double videoAskedAt_ = 0;
    int balanceAtWin_ = 0;
    std::uint64_t levelStartFrame_ = 0;
    std::chrono::steady_clock::time_point levelStartWall_ = std::chrono::steady_clock::now();

    // What a frame of waiting shares with the one before: the aim trigger of the platform, the path of a car
    // that has not moved, the holders' turns and the pieces' boxes.
    engine::Ref<const Brivo::Platform> aimPlatform_;
    engine::Ref<const Brivo::StartToAimPlace> aim_;
    engine::KeptResult<PathInputs, CarPath> path_;
    // Both directions of three holders.
    std::array<TurnTable, 6> turnTables_{};
    std::size_t nextTurnTable_ = 0;
    std::vector<PieceEntry> pieces_;
    std::vector<ComponentEntry> components_;
    MetBox met_;
};

}  // namespace app
