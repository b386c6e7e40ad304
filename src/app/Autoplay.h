// The --autoplay bot: plays from the main menu like a careful player. It holds a touch in a tap-to-play zone,
// keeps the touch held while no live train of the current platform would reach the path of the next car in
// time, restarts a lost level from the continue popup, moves on after a win, and prints one line per level
// won (level, result, cars, near misses, coins, frames, wall time). It reads the game's state directly: it
// is a harness, not a player.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "platform/Math.h"

namespace engine {
class Engine;
}

namespace Brivo {
class CarsCannon;
class Platform;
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

    // Where the next car will be, one point per 1/60 s, from the shot until it starts its parking slide:
    // straight along `rotation`, steering at the place once it has travelled `aimAfter`.
    struct CarPath {
        std::array<engine::Vector3, 64> points{};
        std::size_t count = 0;
    };
    static CarPath PredictPath(engine::Vector3 start, engine::Quaternion rotation, float speed,
                               engine::Vector3 place, float aimAfter, float parkDistance);
    // Whether every live train of `platform` keeps clear of `path`, predicted from its angular speed.
    static bool PathIsClear(const Brivo::Platform& platform, const CarPath& path);

  private:
    void Hold(engine::Engine& engine, bool held);
    void PrintLevelLine(engine::Engine& engine, const Brivo::CarsCannon* cannon, const char* result);
    bool SafeToShoot(const Brivo::CarsCannon& cannon) const;

    int levels_;
    std::ostream* out_;
    int levelsDone_ = 0;
    int restartsTotal_ = 0;
    int restartsThisLevel_ = 0;
    int menuFrames_ = 0;
    bool held_ = false;
    bool winHandled_ = false;
    bool reloadAsked_ = false;
    std::uint64_t levelStartFrame_ = 0;
    std::chrono::steady_clock::time_point levelStartWall_ = std::chrono::steady_clock::now();
};

}  // namespace app
