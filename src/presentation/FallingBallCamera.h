// The gameplay camera. Frames the current platform from an offset that depends on the state (menu, play,
// lost), in the platform's own axes so that the framing turns with the chained platforms; follows the next
// platform during a transit with a speed that grows as the transit goes on; sets the fog and the screen
// colour for the menu and for play. It only reacts to the game and level hooks, and moves on real time.
// While the player aims (play, and the transit that ends in play) the camera also backs off along its line
// of sight, keeping its turn, just far enough that every place of the framed platform's lot is on screen
// inside the side margins and below the heads-up bar: big lots are seen whole on any screen shape.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/KeptResult.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Canvas;
class GameObject;
class Transform;
}  // namespace engine

namespace Brivo {

class FallingBallCamera : public engine::Behaviour {
  public:
    enum class State : int { mainMenu = 0, gamePlay = 1, gameOver = 2, gameWin = 3, transitToNextChunk = 4 };
    static constexpr int kStateCount = 5;
    static constexpr float kTransitFollowSeconds = 6.0f;

    State state = State::mainMenu;
    // The platform being framed; none until the first level has loaded, and again once it is unloaded.
    engine::Ref<engine::GameObject> targetTrans;
    std::array<engine::Vector3, kStateCount> deltaPos{};
    std::array<engine::Vector3, kStateCount> deltaRot{};
    std::array<float, kStateCount> stateSpeed{1, 1, 1, 1, 1};
    float transitCameraSpeed = 0;
    float transitCameraSpeedAcceleration = 4;
    float transitCameraDelay = 1;
    bool SET_POS = true;
    bool SET_ROT = true;
    float fogStart = 0;
    float fogEnd = 300;
    bool showDebug = false;

    // Framing of the lot (off unless set): the share of the screen kept clear at its edges, the half size of
    // a parked car about its place (x across, y up, z along), and the heads-up bar as a height on the
    // canvas below which the lot must stay.
    bool frameParking = false;
    float frameMargin = 0.03f;
    engine::Vector3 parkedCarExtent{1.2f, 1.6f, 2.3f};
    engine::Ref<engine::Canvas> headsUpCanvas;
    float headsUpBottom = 0;

    static const char* ToString(State state);

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void HandleLevelLoadStarts();
    void HandleLevelLoadIsDone();
    void HandleLevelNextChunk();
    void HandleGameOver();
    void HandleGameWin();
    void HandleLevelRun();
    void HandleStartTransitionToAnotherPlatform();
    void HandleEndTransitionToAnotherPlatform();

    // How far the camera backs off along its line of sight, posed at `position` with `rotation`, to see the
    // lot of the platform `target` whole; 0 for another state, without a lot or without framing.
    float FramingPullBack(const engine::Transform& target, engine::Vector3 position,
                          engine::Quaternion rotation) const;

  private:
    engine::Routine TransitCor();
    void SetFollowing(bool follow);
    void SetColors(engine::Color color);
    void Debug(const char* handler) const;
    static void SetTarget(engine::Ref<engine::GameObject>& target, engine::Transform* placement);

    engine::Transform* myTrans_ = nullptr;
    // The turn of the state's rotation offset.
    engine::KeptResult<engine::Vector3, engine::Quaternion> offsetTurn_;

    // The last pull-back worked out and what it was worked out from: while the camera's pose, the screen and
    // every place of the lot stand still (the places move only with their platform, not in play), the
    // framing is the same and its corners are not transformed again.
    static constexpr std::size_t kMemoPlaces = 32;
    struct FramingMemo {
        const void* parking = nullptr;
        engine::Vector3 position{};
        engine::Quaternion rotation{};
        float across = 0, below = 0, above = 0;
        std::size_t count = 0;
        std::array<std::pair<const engine::Transform*, std::uint64_t>, kMemoPlaces> places{};
        float pullBack = 0;
    };
    mutable FramingMemo framingMemo_;
};

}  // namespace Brivo
