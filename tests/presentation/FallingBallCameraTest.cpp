/*
 * Runs the main scene and checks where the camera goes, what it follows and how it frames the
 * parking lot. Game and level events choose the camera's state and target; stepping frames then
 * lets it ease toward the pose for that state. The framing tests go further: they project parking
 * places onto the screen and call the pull-back calculation directly. The level number has to be
 * set and the content registered before the scene is loaded, and a few seconds must pass before
 * the platforms can be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "level/Parking.h"
#include "level/Platform.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/FallingBallCamera.h"
#include "presentation/FallingBallColorManager.h"
#include "scoring/ScoringTestKit.h"

namespace {

using Brivo::FallingBallCamera;
using State = FallingBallCamera::State;

// The camera and game pointers stay null until `Begin` runs, and tests that need another level or
// screen size do their own loading instead.
class CameraTest : public scoringtest::WholeGame {
  protected:
    void Begin() {
        // The level is chosen before the scene loads so that the scene comes up with it. The
        // camera and the game manager are looked up last because the load is what creates them.
        Brivo::LevelManager::SetCurrentLevelID(3);
        content::RegisterContent();
        engine::SceneManager::LoadScene(content::kMainScene);
        camera = engine::FindObjectOfType<FallingBallCamera>();
        game = Brivo::GameManager::Instance();
    }
    // The index is not checked, so call this once the level's platforms exist and with a chunk the
    // level has.
    engine::GameObject* PlatformObject(int chunk) const {
        return ScenePrefabsManager::Instance()->levelPlatforms[static_cast<std::size_t>(chunk)]->gameObject();
    }

    FallingBallCamera* camera = nullptr;
    Brivo::GameManager* game = nullptr;
};

TEST_F(CameraTest, HoldsStillUntilTheFirstLevelHasLoadedThenFramesItsFirstPlatformWithMenuColours) {
    Begin();
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 start = camera->transform()->position();
    Step(5);
    // While no platform has been handed over, the camera has no target and must keep its starting
    // position exactly.
    EXPECT_FALSE(camera->targetTrans);
    EXPECT_EQ(camera->transform()->position(), start);
    StepSeconds(4.0);
    ASSERT_TRUE(camera->targetTrans);
    EXPECT_EQ(camera->targetTrans.get(), PlatformObject(0));
    EXPECT_EQ(camera->state, State::mainMenu);
    const engine::Color menu = Brivo::FallingBallColorManager::Instance()->FogColorMainMenu();
    EXPECT_EQ(engine::Camera::main()->backgroundColor, menu);
    EXPECT_EQ(engine::RenderSettings::fogColor, menu);
    // Eased toward the menu framing, in the platform's own axes.
    const engine::Vector3 goal = PlatformObject(0)->transform()->TransformPoint(camera->deltaPos[0]);
    // Easing closes in on the goal without having to land on it, so the check allows up to one
    // unit of distance.
    EXPECT_LT(engine::Vector3::Distance(camera->transform()->position(), goal), 1.0f);
}

TEST_F(CameraTest, RunGameOverAndLoadSwitchFollowingBackOn) {
    Begin();
    // Gives the first level time to load, so its own events are over before the test fires any.
    StepSeconds(2.5);
    struct Case {
        const char* name;
        std::function<void()> act;
        State state;
    };
    const Case cases[] = {
        {"run", [this] { game->LevelStartRun(); }, State::gamePlay},
        {"game over", [this] { game->GameOver(); }, State::gameOver},
        {"load done", [] { Brivo::LevelManager::Instance()->OnLevelLoadIsDone.Invoke(); }, State::mainMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting a transit switches position following off, which is asserted next. Without
        // this, a flag still on from the previous case would pass the later check by itself.
        game->StartTransitToAnotherPlatform();
        ASSERT_FALSE(camera->SET_POS);
        game->EndTransitToAnotherPlatform();
        c.act();
        // No frame runs between the action and these checks, so the switch has to happen while the
        // event is being handled.
        EXPECT_TRUE(camera->SET_POS);
        EXPECT_TRUE(camera->SET_ROT);
        EXPECT_EQ(camera->state, c.state);
    }
    // The last case leaves the camera in the menu state, so the fog must have gone back to the
    // menu colour.
    EXPECT_EQ(engine::RenderSettings::fogColor,
              Brivo::FallingBallColorManager::Instance()->FogColorMainMenu());
}

TEST_F(CameraTest, ATransitHoldsThenFollowsTheNextPlatformFasterAndFaster) {
    Begin();
    StepSeconds(2.5);
    game->LevelStartRun();
    StepSeconds(1.0);
    // The delay and the starting transit speed are fixed here, before the transit begins, so the
    // timings below do not depend on the values set in the scene.
    camera->transitCameraDelay = 1;
    camera->stateSpeed[4] = 2;
    const engine::Vector3 held = camera->transform()->position();
    game->StartTransitToAnotherPlatform();
    // The target changes as soon as the transit starts, even though the camera itself waits out
    // the delay.
    EXPECT_EQ(camera->targetTrans.get(), PlatformObject(1));
    EXPECT_EQ(camera->state, State::transitToNextChunk);
    StepSeconds(0.95);
    // At 0.95 s the one second hold is still on, so the position must match exactly; 0.1 s later,
    // at 1.05 s, the camera has begun to move.
    EXPECT_EQ(camera->transform()->position(), held);
    StepSeconds(0.1);
    EXPECT_NE(camera->transform()->position(), held);
    // From here each frame raises the transit speed by 4 x the frame's real duration.
    const float before = camera->transitCameraSpeed;
    Step(30);
    // Thirty frames of 1/60 s are half a second, which raises the speed by 4 * 0.5 = 2.
    EXPECT_NEAR(camera->transitCameraSpeed, before + 4.0f * 30 / 60, 1e-3f);
    // The speed starts from the 2 set above, so being over it already shows that it grew in the
    // frames just after the hold.
    EXPECT_GT(before, 2.0f);
    // Six seconds of following, then the camera stays where it arrived.
    StepSeconds(6.0);
    // About 7.55 s have passed since the transit began, more than the one second hold and six
    // seconds of following together.
    EXPECT_FALSE(camera->SET_POS);
    game->EndTransitToAnotherPlatform();
    EXPECT_EQ(camera->state, State::gamePlay);
}

TEST_F(CameraTest, OnTheLastPlatformTheTransitKeepsTheCurrentPlatform) {
    Begin();
    StepSeconds(2.5);
    // Chunk 3 is the level's last platform, so there is no next one to index and the target must
    // be platform 3 itself.
    Brivo::LevelManager::currentLevelChunkID = 3;
    game->StartTransitToAnotherPlatform();
    EXPECT_EQ(camera->targetTrans.get(), PlatformObject(3));
}

// One screen size and one parking lot to check together. The name becomes part of the test's name,
// so it must be unique and made of letters, digits or underscores.
struct FramingCase {
    const char* name;
    int width, height;
    Parking::ParkingType lot;
};

// Combines the camera fixture with a test parameter, so `GetParam` is available beside the
// fixture's own helpers.
class FramingTest : public CameraTest, public testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, InPlayEveryPlaceOfTheLotIsOnScreenAndBelowTheHeadsUpBar) {
    const FramingCase& c = GetParam();
    // The screen size is set before the scene is loaded, so the camera and the canvas work with it
    // from their first frame.
    e.input().SetScreenSize(c.width, c.height);
    Brivo::LevelManager::SetCurrentLevelID(90);
    content::RegisterContent();
    engine::SceneManager::LoadScene(content::kMainScene);
    StepSeconds(2.5);
    Brivo::Platform* platform = ScenePrefabsManager::Instance()->levelPlatforms[0];
    // Swaps in the lot under test once the level is up; the run and the four seconds after it let
    // the camera settle on the new framing.
    platform->parking->InitParking(c.lot);
    Brivo::GameManager::Instance()->LevelStartRun();
    StepSeconds(4);
    const engine::Camera* view = engine::Camera::main();
    const auto* bar =
        engine::FindObjectOfType<engine::Canvas>()->transform()->Find("Board_gameplay/TopStrip");
    ASSERT_NE(bar, nullptr);
    // Screen y grows upward, so the bar's lowest edge is its yMin and whatever is to stay visible
    // must lie below that.
    const float barBottom = engine::RectTransform::Of(bar->gameObject())->screenRect().yMin();
    // Makes sure that the bar really takes up space inside the screen; otherwise the limit would
    // be no stricter than the screen's top edge.
    ASSERT_LT(barBottom, static_cast<float>(c.height));
    int corners = 0;
    for (const engine::Transform* place : platform->parking->currentParkingPlacesTrans) {
        // Samples a box 2.2 wide, 4.4 long and 1.5 high around each place, in the place's own
        // axes: two floor corners at one end and two top corners at the other.
        for (const engine::Vector3 corner :
             {engine::Vector3{-1.1f, 0, -2.2f}, engine::Vector3{1.1f, 0, -2.2f},
              engine::Vector3{-1.1f, 1.5f, 2.2f}, engine::Vector3{1.1f, 1.5f, 2.2f}}) {
            const engine::Vector3 p = view->WorldToScreenPoint(place->TransformPoint(corner));
            // Names the place with its two parents, so a failure tells which one fell outside. It
            // relies on places being nested at least two levels deep.
            const std::string where = place->parent()->parent()->gameObject()->name() + "/" +
                                      place->parent()->gameObject()->name() + "/" +
                                      place->gameObject()->name();
            ++corners;
            // A point behind the camera can still project to coordinates inside the screen, so
            // depth is checked as well as x and y.
            EXPECT_GT(p.z, 0) << where;
            EXPECT_GE(p.x, 0) << where;
            EXPECT_LE(p.x, static_cast<float>(c.width)) << where;
            EXPECT_GE(p.y, 0) << where;
            EXPECT_LE(p.y, barBottom) << where << " under the heads-up bar";
        }
    }
    // Guards against a loop that ran over too few places or none: a lot of 16 places, for example,
    // must give 64 corners.
    EXPECT_EQ(corners, 4 * platform->parking->myParkingSize);
    // The car waiting to go stays in view below the lot.
    const engine::Vector3 spawn = view->WorldToScreenPoint(platform->carSpawnPoint->position());
    EXPECT_GT(spawn.y, 0);
    EXPECT_LT(spawn.y, barBottom);
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndLots, FramingTest,
    testing::Values(FramingCase{"desktopWindowBiggestLot", 540, 960, Parking::ParkingType::_32MAX},
                    FramingCase{"tallPhoneBiggestLot", 1080, 2340, Parking::ParkingType::_32MAX},
                    FramingCase{"tallPhoneMiddleLot", 1080, 2340, Parking::ParkingType::_16},
                    FramingCase{"landscapeWindowBiggestLot", 1280, 720, Parking::ParkingType::_32MAX}),
    [](const testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

// The pull-back is kept while nothing it depends on moves; each of these must make it be worked out again,
// and undoing it must give the first value back.
TEST_F(CameraTest, TheFramingFollowsAMovedPlaceAnotherScreenAndAnotherPose) {
    // The size the screen change below returns to. Both have to stay the same, or the undo would
    // not restore the first value.
    e.input().SetScreenSize(540, 960);
    Brivo::LevelManager::SetCurrentLevelID(90);
    content::RegisterContent();
    engine::SceneManager::LoadScene(content::kMainScene);
    StepSeconds(2.5);
    Brivo::Platform* platform = ScenePrefabsManager::Instance()->levelPlatforms[0];
    platform->parking->InitParking(Parking::ParkingType::_32MAX);
    Brivo::GameManager::Instance()->LevelStartRun();
    StepSeconds(4);
    // `Begin` is not used here because this test needs its own level and screen size, so the
    // camera is looked up by hand.
    camera = engine::FindObjectOfType<FallingBallCamera>();
    ASSERT_NE(camera, nullptr);
    const engine::Transform& goal = *platform->transform();
    // The framing's pose before the pull-back, as the camera works it out in play.
    const int s = static_cast<int>(State::gamePlay);
    ASSERT_EQ(camera->state, State::gamePlay);
    const engine::Quaternion rotation = goal.rotation() * engine::Quaternion::Euler(camera->deltaRot[s]);
    const engine::Vector3 position = goal.TransformPoint(camera->deltaPos[s]);
    const engine::Vector3 right = rotation * engine::Vector3::right();
    // A place from the lot being framed, remembered with its position so that it can be moved out
    // and put back exactly.
    engine::Transform* place = platform->parking->currentParkingPlacesTrans.back();
    const engine::Vector3 placeAt = place->position();
    const float first = camera->FramingPullBack(goal, position, rotation);
    ASSERT_GT(first, 0);
    // Asking again with nothing changed must give the identical number, hence the exact
    // comparison.
    EXPECT_EQ(camera->FramingPullBack(goal, position, rotation), first);

    // Each change gives the camera's position to frame from and says what the new pull-back must be.
    struct Change {
        const char* name;
        // Makes the change and returns the position to frame from, which is the original one
        // unless the change is to the camera itself.
        std::function<engine::Vector3()> apply;
        std::function<void()> undo;
        // Judges the new pull-back against `first`: some cases require just an increase, the last
        // one an exact amount.
        std::function<bool(float)> holds;
    };
    const Change changes[] = {
        {"a place moved aside",
         [&] {
             // Moving the place 40 units along the camera's right takes it far out to the side, so
             // the camera has to back off by more than 10 extra.
             place->SetPosition(placeAt + right * 40);
             return position;
         },
         [&] { place->SetPosition(placeAt); }, [&](float d) { return d > first + 10; }},
        {"a taller screen",
         [&] {
             // Going from 960 to 1400 high at the same width lowers the width to height ratio from
             // about 0.56 to 0.39, so the camera must stand further back.
             e.input().SetScreenSize(540, 1400);
             return position;
         },
         [&] { e.input().SetScreenSize(540, 960); }, [&](float d) { return d > first; }},
        // Every depth is 3 less, so the camera backs off 3 more.
        {"a camera 3 further forward", [&] { return position + rotation * engine::Vector3::forward() * 3; },
         [] {}, [&](float d) { return std::fabs(d - (first + 3)) < 1e-3f; }},
    };
    for (const Change& c : changes) {
        const engine::Vector3 at = c.apply();
        // No frame runs between the change and this call, so the calculation itself has to notice
        // what changed.
        const float changed = camera->FramingPullBack(goal, at, rotation);
        EXPECT_TRUE(c.holds(changed)) << c.name << ": " << changed << " after " << first;
        // The camera case has nothing to undo, since it altered just the position passed in; the
        // next check passes the original position again.
        c.undo();
        EXPECT_EQ(camera->FramingPullBack(goal, position, rotation), first) << c.name;
    }
}

TEST_F(CameraTest, ALoadStartSetsTheFogDistances) {
    Begin();
    StepSeconds(2.5);
    // Two distinct values, so that a swap of start and end would show. They are set before the
    // event because its handler copies them into the render settings at once, with no frame in
    // between.
    camera->fogStart = 11;
    camera->fogEnd = 22;
    Brivo::LevelManager::Instance()->OnLevelLoadStarts.Invoke();
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogStartDistance, 11);
    EXPECT_FLOAT_EQ(engine::RenderSettings::fogEndDistance, 22);
}

}  // namespace
