/*
 * Checks how the colour manager picks a gradient set for each level, and how the dimmer fades over
 * the scene using those colours. The tests fire level and game events directly, step a simulated
 * clock at 60 frames a second and read the resulting material colours. The dimmer takes its
 * colours from the colour manager, so both are wired together before either wakes. A fade takes
 * its first step inside the call that starts it, so each count of fade steps is one more than the
 * frames run.
 */
#include <gtest/gtest.h>

#include <string>

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/store/Store.h"
#include "presentation/FallingBallColorManager.h"
#include "presentation/GradientMaskController.h"

namespace {

using Brivo::FallingBallColorManager;
using Brivo::GradientMaskController;
using Brivo::LevelManager;
using engine::Color;

// The sets differ from one another in both top and bottom, so a painted colour identifies its set.
// Set 2 is white over black, which makes any mix of the two read directly as the fraction of top
// colour.
const Color kTop0{1, 0, 0, 1}, kBot0{0, 0, 1, 1};
const Color kTop1{0, 1, 0, 1}, kBot1{1, 1, 0, 1};
const Color kTop2{1, 1, 1, 1}, kBot2{0, 0, 0, 1};

// Game and level managers over an empty level scene, three colour sets, and the dimmer.
class ColorFixture : public testing::Test {
  protected:
    ColorFixture() {
        engine::Store::CurrentOrFallback().DeleteAllObscured();
        LevelManager::currentLevelChunkID = 0;
        engine::Log::SetStderrEnabled(false);
        e.RegisterScene(LevelManager::kLevelsScene,
                        [](engine::Scene&) { engine::GameObject::Create("Level"); });
        // The scope lasts to the end of the constructor, so materials, colour sets and the change
        // handler are all in place before anything wakes. That is how the very first paint gets
        // counted.
        engine::ConstructionScope scope;
        game = engine::GameObject::Create("GameManager")->AddComponent<Brivo::GameManager>();
        levels = engine::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        sky = engine::Material::Create("Sky", "Gradient");
        colors = engine::GameObject::Create("Colors")->AddComponent<FallingBallColorManager>();
        colors->bgGradientMaterial = sky;
        colors->colors = {{kTop0, kBot0}, {kTop1, kBot1}, {kTop2, kBot2}};
        colors->OnColorChange.Add(this, std::function<void()>([this] { ++changes; }));
        engine::GameObject* dimmerObject = engine::GameObject::Create("Dimmer");
        sprite = dimmerObject->AddComponent<engine::SpriteRenderer>();
        sprite->material = engine::Material::Create("DimmerGradient", "Gradient");
        dimmer = dimmerObject->AddComponent<GradientMaskController>();
        dimmer->colorManager = colors;
    }
    // The time scale and the log switch are static, and one test stops time, so both are put back
    // for whatever runs next.
    ~ColorFixture() override {
        engine::Time::SetTimeScale(1);
        engine::Log::SetStderrEnabled(true);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so each frame sees a real duration of 1/60 s.
            e.simulatedClock()->Advance(1.0 / 60);
            e.Frame();
        }
    }
    // Announces a finished load without loading anything. The level number is set first because
    // the listeners read it while the event runs.
    void LoadDone(int level) {
        LevelManager::SetCurrentLevelID(level);
        levels->OnLevelLoadIsDone.Invoke();
    }
    // Reads the dimmer's own material, which is separate from `sky`; its alpha shows how far a
    // fade has got.
    Color Top() const { return dimmer->mat->GetColor("_ColorTop"); }

    engine::Engine e;
    Brivo::GameManager* game = nullptr;
    LevelManager* levels = nullptr;
    std::shared_ptr<engine::Material> sky;
    FallingBallColorManager* colors = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    GradientMaskController* dimmer = nullptr;
    int changes = 0;
};

TEST_F(ColorFixture, SetsFollowTheLevelIndexInACycleAndAnnounceOnlyChanges) {
    Step();
    EXPECT_EQ(changes, 1) << "the first paint changes from -1";
    struct Case {
        int level;
        int set;
        int changes;
    };
    // The set is the level modulo 3, so level 3 goes back to set 0 and level 4 to set 1. The last
    // column is a running total: level 0 adds nothing because the first paint already used set 0,
    // and repeating level 3 leaves the total at 4.
    const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 0, 4}, {3, 0, 4}, {4, 1, 5}};
    const Color tops[] = {kTop0, kTop1, kTop2};
    const Color bots[] = {kBot0, kBot1, kBot2};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LoadDone(c.level);
        EXPECT_EQ(colors->CurrentColorSetIndex(), c.set);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(sky->GetColor("_ColorTop"), tops[c.set]);
        EXPECT_EQ(sky->GetColor("_ColorBot"), bots[c.set]);
    }
}

TEST_F(ColorFixture, FogColoursMixBottomTowardTop) {
    Step();
    // Level 2 selects the white over black set, so the channels below are the mix fractions
    // themselves: 0.58 toward the top in the menu and 0.87 in play.
    LoadDone(2);
    EXPECT_NEAR(colors->FogColorMainMenu().r, 0.58f, 1e-6f);
    EXPECT_NEAR(colors->FogColorGameplay().g, 0.87f, 1e-6f);
    EXPECT_FLOAT_EQ(colors->FogColorGameplay().a, 1.0f);
}

TEST_F(ColorFixture, TheDimmerFadesOutOnReadyAndInOnRestartInHalfASecondOfRealTime) {
    Step();
    LoadDone(0);
    EXPECT_FALSE(dimmer->show);
    // Stops game time while the simulated clock keeps advancing, so a fade that used scaled time
    // would not move.
    engine::Time::SetTimeScale(0);
    Step(15);
    // The fade takes its first step as it starts, then one per frame, at 2 per real second.
    EXPECT_NEAR(Top().a, 1.0f - 16.0f / 30, 1e-4f) << "on real time, whatever the time scale";
    // That makes 32 steps of 1/30, past the 30 a full fade needs, and the sprite is switched off
    // once the fade is over.
    Step(16);
    EXPECT_FALSE(sprite->enabled());
    game->OnGameRestart.Invoke();
    EXPECT_TRUE(sprite->enabled());
    Step(30);
    EXPECT_FLOAT_EQ(Top().a, 1.0f);
    EXPECT_EQ(Top().r, kTop0.r);
}

TEST_F(ColorFixture, ShowingTwiceStartsOneFadeAndHidingMidFadeStartsFromFullColours) {
    Step();
    dimmer->HideDimmer();
    Step(31);
    dimmer->ShowDimmer();
    Step(10);
    dimmer->ShowDimmer();
    Step(20);
    // The first call and 30 frames make 31 steps, enough to finish. Had the second call started
    // over, just 21 steps would have counted and alpha would be about 0.7.
    EXPECT_FLOAT_EQ(Top().a, 1.0f) << "the first fade went on to its end at 0.5 s";
    dimmer->HideDimmer();
    Step(10);
    dimmer->ShowDimmer();
    Step(10);
    dimmer->HideDimmer();
    // Read before any frame runs, so it holds the single step taken by the call itself: 1 - 2/60,
    // about 0.967.
    const float firstStep = Top().a;
    EXPECT_NEAR(firstStep, 1.0f - 2.0f / 60, 1e-4f) << "a fade out starts from the full colours";
}

TEST_F(ColorFixture, OnlyAReadyFirstPlatformOrARunHideTheDimmer) {
    Step();
    // Chunk 2 is not the first platform, so the finished load leaves the dimmer showing until the
    // run starts.
    LevelManager::currentLevelChunkID = 2;
    levels->OnLevelLoadIsDone.Invoke();
    EXPECT_TRUE(dimmer->show);
    game->OnGameRun.Invoke();
    EXPECT_FALSE(dimmer->show);
}

TEST_F(ColorFixture, ANewSetReachesTheDimmerAtItsNextFade) {
    Step();
    LoadDone(0);
    // Forty frames are more than the 31 steps of a fade, so the dimmer is fully out before the set
    // changes.
    Step(40);
    LoadDone(1);
    game->OnGameRestart.Invoke();
    Step(40);
    EXPECT_EQ(Top(), kTop1);
    EXPECT_EQ(dimmer->mat->GetColor("_ColorBot"), kBot1);
}

}  // namespace
