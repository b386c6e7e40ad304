// The seven small UI animations on a bare canvas: the switch's snap and reversible slide, the pulse and its
// stop, the shine's sweep on the game clock, the hand's frames, the tap-to-play fade, the loading dots, the
// spin, and which of them keep moving while the game's time scale is 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/ButtonShine.h"
#include "presentation/GuiSwitch.h"
#include "presentation/HandAnim.h"
#include "presentation/LoadingTxtAnim.h"
#include "presentation/RotateLocal.h"
#include "presentation/ScaleAnim.h"
#include "presentation/TapToPlayAnim.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The time scale is global, so the destructor puts it back to 1; a test that leaves it at 0 would
// otherwise freeze the game clock for the tests after it.
class UiAnimationsTest : public engine::test::EngineFixture {
  protected:
    UiAnimationsTest() { canvas = GameObject::Create("Canvas")->AddComponent<engine::Canvas>(); }
    ~UiAnimationsTest() override { engine::Time::SetTimeScale(1); }

    // Without a parent the widget hangs directly under the canvas. Tests that need a child, such
    // as the switch's handle or the shine's band, pass the holder's transform.
    GameObject* Widget(const std::string& name, Vector2 size = {100, 40},
                       engine::Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvas->transform());
        go->AddComponent<engine::RectTransform>()->size = size;
        return go;
    }
    // Turns seconds into whole frames of 1/60 s, rounding to the nearest: 0.15 s gives 9 frames
    // and 0.34 s gives 20. The added 0.5 keeps a product that lands just under a whole number from
    // losing a frame.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

    // A switch with a handle, colours that tell on from off, and a curve that squashes the handle mid-way.
    Brivo::GuiSwitch* Switch() {
        // The handle starts at x 7, which is neither end, so a snap to -30 is visible.
        // handleTrans, bgImage and handleImage are not assigned here; the switch fills them
        // itself, which is why the images and the handle are added before it.
        GameObject* go = Widget("Switch", {110, 50});
        go->AddComponent<engine::Image>();
        GameObject* handle = Widget("Handle", {40, 40}, go->transform());
        handle->transform()->SetLocalPosition({7, 7, 0});
        handle->AddComponent<engine::Image>();
        auto* sw = go->AddComponent<Brivo::GuiSwitch>();
        sw->disablePos = {-30, 0};
        sw->enablePos = {30, 0};
        sw->switchOffBgColor = Color(0.5f, 0.5f, 0.5f);
        sw->switchOnBgColor = Color(0, 1, 0);
        sw->switchOffHandleColor = Color(0.8f, 0.8f, 0.8f);
        sw->switchOnHandleColor = Color(1, 1, 1);
        // The curve is 0 at both ends and 1 half-way, so the handle goes from its own 40 x 40 to
        // size1 and back. At 0.467 of the way the curve gives 0.933, and the width is 40 + 20 *
        // 0.933 = 58.7.
        sw->animScaleFactor = engine::AnimationCurve({{0, 0}, {0.5f, 1}, {1, 0}});
        sw->size1 = {60, 36};
        return sw;
    }
    float HandleX(const Brivo::GuiSwitch* sw) const { return sw->handleTrans->localPosition().x; }

    engine::Canvas* canvas = nullptr;
};

TEST_F(UiAnimationsTest, SwitchSnapsOffOnFirstUseThenSlidesOnInAQuarterSecond) {
    Brivo::GuiSwitch* sw = Switch();
    Step();
    EXPECT_FALSE(sw->enabled()) << "no step runs until the switch is used";
    // No frame runs between this call and the checks below, so the snap to the off end has to
    // happen inside Enable itself.
    sw->Enable();
    // The first use snapped to the off look before turning on.
    EXPECT_EQ(HandleX(sw), -30);
    EXPECT_EQ(sw->bgImage->color, sw->switchOffBgColor);
    EXPECT_TRUE(sw->switchEnabled);
    Step(7);  // 7/60 s at four switches a second: 0.47 of the way
    EXPECT_NEAR(HandleX(sw), -30 + 60 * 0.467f, 0.5f);
    EXPECT_NEAR(engine::RectTransform::Of(sw->handleTrans->gameObject())->size.x, 40 + 20 * 0.933f, 0.5f)
        << "squashed mid-way";
    // Nine more frames make 16 in all, and 16/60 * 4 = 1.07 is past the end. The exact 30 below
    // shows that the slide is clamped instead of overshooting.
    StepSeconds(0.15);
    EXPECT_FLOAT_EQ(HandleX(sw), 30);
    EXPECT_EQ(sw->bgImage->color, sw->switchOnBgColor);
    EXPECT_EQ(sw->handleImage->color, sw->switchOnHandleColor);
    EXPECT_FALSE(sw->enabled()) << "the step stops once the handle is there";
}

TEST_F(UiAnimationsTest, SwitchedTwiceQuicklyTheHandleTurnsBackFromWhereItIs) {
    Brivo::GuiSwitch* sw = Switch();
    sw->Disable(true);
    sw->Switch();
    // Six frames at four switches a second give 0.4, so the handle stands near -30 + 24 = -6 when
    // it is turned back.
    StepSeconds(0.1);  // 0.4 of the way on
    const float reached = HandleX(sw);
    EXPECT_NEAR(reached, -30 + 60 * 0.4f, 1.0f);
    sw->Switch();
    EXPECT_FALSE(sw->switchEnabled);
    Step();
    EXPECT_LT(HandleX(sw), reached);
    // One frame moves the handle 60 * 4/60 = 4 units, so a limit of 5 allows a single step back
    // and rejects a restart from either end.
    EXPECT_GT(HandleX(sw), reached - 5) << "no jump back to the off end";
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(HandleX(sw), -30);
    EXPECT_FALSE(sw->enabled());
}

TEST_F(UiAnimationsTest, PulseBreathesBetweenNinetyAndFullScaleAndStopsAtFullScale) {
    GameObject* button = Widget("Button");
    // A scale other than 1 shows that the pulse works relative to the object's own scale: 0.9 to
    // 1.0 of 2 is 1.8 to 2.0.
    button->transform()->SetLocalScale({2, 2, 1});
    auto* pulse = button->AddComponent<Brivo::ScaleAnim>();
    pulse->Enable();
    Step();
    EXPECT_NEAR(button->transform()->localScale().x, 1.8f + 0.2f / 60, 1e-3f);
    // The pulse takes a second to rise and a second to fall. After 61 frames it is close to 2.0,
    // and half a second later it is half-way down again at about 1.9.
    StepSeconds(1.0);
    EXPECT_NEAR(button->transform()->localScale().x, 2.0f, 0.02f);
    StepSeconds(0.5);
    EXPECT_NEAR(button->transform()->localScale().x, 1.9f, 0.02f);
    pulse->Disable();
    // Disable restores the original scale at once, without waiting for a frame; the steps after it
    // prove that nothing keeps writing to the scale.
    EXPECT_EQ(button->transform()->localScale(), (Vector3{2, 2, 1}));
    StepSeconds(0.5);
    EXPECT_EQ(button->transform()->localScale(), (Vector3{2, 2, 1}));
}

TEST_F(UiAnimationsTest, ShineSweepsAfterItsIntervalOnTheGameClockAndRestsPastTheButton) {
    GameObject* holder = Widget("Shine");
    GameObject* band = Widget("Band", {20, 40}, holder->transform());
    auto* shine = holder->AddComponent<Brivo::ButtonShine>();
    shine->pos0 = {-60, 0, 0};
    shine->pos1 = {60, 0, 0};
    Step();
    EXPECT_EQ(band->transform()->localPosition().x, -60);
    // With the first step this makes 115 frames, or 1.92 s, just short of the 2 s interval, so the
    // band must still be at pos0.
    StepSeconds(1.9);
    EXPECT_EQ(band->transform()->localPosition().x, -60);
    StepSeconds(0.4);  // 0.3 s into the sweep of 1 / 1.75 s
    EXPECT_GT(band->transform()->localPosition().x, -60);
    EXPECT_LT(band->transform()->localPosition().x, 60);
    // About 0.8 s have now passed since the sweep began, more than the 0.57 s it takes, so the
    // band rests exactly at pos1 until the next interval.
    StepSeconds(0.5);
    EXPECT_EQ(band->transform()->localPosition().x, 60);
    // Disabled, it stops where a sweep ends.
    holder->SetActive(false);
    EXPECT_EQ(shine->factor, 1);
}

TEST_F(UiAnimationsTest, HandShowsItsFirstFrameThenAlternatesEveryThirdOfASecond) {
    GameObject* hand = Widget("Hand");
    auto* up = Widget("Up")->AddComponent<engine::Image>();
    auto* down = Widget("Down")->AddComponent<engine::Image>();
    auto* anim = hand->AddComponent<Brivo::HandAnim>();
    anim->frame0 = {up};
    anim->frame1 = {down};
    Step();
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(up->enabled(), down->enabled());
        shown.push_back(up->enabled());
        // This is 20 frames, so the samples fall on frames 1, 21, 41 and 61 and each lies one swap
        // after the last. The check above also requires that exactly one of the two images is
        // shown.
        StepSeconds(0.34);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

TEST_F(UiAnimationsTest, TapToPlayTextFadesBetweenAThirdAndOpaqueWhite) {
    GameObject* label = Widget("Tap");
    auto* text = label->AddComponent<engine::Text>();
    // Red has no green in it, so green reading 1 below shows that the animation replaces the whole
    // colour with white and does not just change the alpha.
    text->color = Color(1, 0, 0);
    label->AddComponent<Brivo::TapToPlayAnim>();
    Step();
    EXPECT_NEAR(text->color.a, 0.33f + 1.0f / 60 * 0.67f, 2e-3f);
    EXPECT_EQ(text->color.r, 1);
    EXPECT_EQ(text->color.g, 1);
    StepSeconds(1.0);
    EXPECT_NEAR(text->color.a, 1.0f, 0.02f);
    // The fade takes a second each way, so two seconds bring the alpha back to its low end. The
    // tolerance of 0.02 covers the extra first frame, worth about 0.011.
    StepSeconds(1.0);
    EXPECT_NEAR(text->color.a, 0.33f, 0.02f);
}

TEST_F(UiAnimationsTest, LoadingTextCyclesItsFourSuffixesEveryQuarterSecond) {
    GameObject* label = Widget("Loading");
    auto* text = label->AddComponent<engine::Text>();
    auto* dots = label->AddComponent<Brivo::LoadingTxtAnim>();
    dots->txt = "LOADING";
    dots->suffixes = {"", ".", "..", "..."};
    Step();
    // Each change comes on the first frame past the quarter second since the last one.
    std::vector<std::string> seen{text->text};
    std::vector<float> at{engine::Time::unscaledTime()};
    // 90 frames are enough for the five changes checked, even at 16 frames each (80). At 15 frames
    // each a seventh entry appears, which the resize below cuts off.
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        if (text->text != seen.back()) {
            seen.push_back(text->text);
            at.push_back(engine::Time::unscaledTime());
        }
    }
    ASSERT_GE(seen.size(), 6u);
    seen.resize(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"LOADING", "LOADING.", "LOADING..", "LOADING...", "LOADING",
                                              "LOADING."}));
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 0.25f + 1.0f / 120, 1.0f / 100) << i;
}

TEST_F(UiAnimationsTest, SpinTurnsAboutTheObjectsOwnAxes) {
    GameObject* rays = Widget("Rays");
    rays->transform()->SetLocalEulerAngles({0, 0, 10});
    rays->AddComponent<Brivo::RotateLocal>()->rotateSpeed = {0, 0, 30};
    // 10 + 30 degrees a second for one second gives 40. The tolerance of 0.6 is a little over one
    // frame's turn of 0.5 degrees.
    StepSeconds(1.0);
    EXPECT_NEAR(rays->transform()->localEulerAngles().z, 40, 0.6f);
}

// With the time scale at 0 (a video playing) every animation but the shine keeps its pace.
TEST_F(UiAnimationsTest, OnlyTheShinePausesWithTheGamesTimeScale) {
    // The switch is put at its off end before time stops, so the later Enable has a full slide to
    // make.
    Brivo::GuiSwitch* sw = Switch();
    sw->Disable(true);
    GameObject* button = Widget("Button");
    auto* pulse = button->AddComponent<Brivo::ScaleAnim>();
    GameObject* holder = Widget("Shine");
    GameObject* band = Widget("Band", {20, 40}, holder->transform());
    auto* shine = holder->AddComponent<Brivo::ButtonShine>();
    shine->pos0 = {-60, 0, 0};
    shine->pos1 = {60, 0, 0};
    auto* tapText = Widget("Tap")->AddComponent<engine::Text>();
    tapText->gameObject()->AddComponent<Brivo::TapToPlayAnim>();
    auto* loadingText = Widget("Loading")->AddComponent<engine::Text>();
    auto* dots = loadingText->gameObject()->AddComponent<Brivo::LoadingTxtAnim>();
    dots->txt = "L";
    dots->suffixes = {"", "."};
    GameObject* rays = Widget("Rays");
    rays->AddComponent<Brivo::RotateLocal>()->rotateSpeed = {0, 0, 90};
    auto* up = Widget("Up")->AddComponent<engine::Image>();
    auto* hand = Widget("Hand")->AddComponent<Brivo::HandAnim>();
    hand->frame0 = {up};
    // The shine has to be moving when time stops; a band at rest would stand still anyway and
    // prove nothing.
    StepSeconds(2.1);  // the shine is 0.1 s into its first sweep

    engine::Time::SetTimeScale(0);
    // One frame runs at scale 0 before the starting values are read, so the comparison covers
    // frames that all ran under the stopped clock.
    Step();
    const float shineAt = band->transform()->localPosition().x;
    EXPECT_GT(shineAt, -60);
    sw->Enable();
    pulse->Enable();
    const std::string loading = loadingText->text;
    const bool handUp = up->enabled();
    const float tapAlpha = tapText->color.a;
    bool dotsChanged = false, handChanged = false;
    // 18 frames are 0.3 s: enough for the switch's quarter-second slide and one change of the
    // dots, and it takes the pulse to 0.9 + 0.1 * 0.3 = 0.93. The hand swaps every third of a
    // second, slightly longer than this window, so changing the 2.1 s above shifts its cycle and
    // can move the swap out of reach.
    for (int frame = 0; frame < 18; ++frame) {
        Step();
        dotsChanged |= loadingText->text != loading;
        handChanged |= up->enabled() != handUp;
    }
    EXPECT_FLOAT_EQ(HandleX(sw), 30) << "switch";
    EXPECT_NEAR(button->transform()->localScale().x, 0.93f, 0.01f) << "pulse";
    EXPECT_NE(tapText->color.a, tapAlpha) << "tap to play";
    EXPECT_TRUE(dotsChanged) << "loading dots";
    EXPECT_TRUE(handChanged) << "hand";
    EXPECT_GT(rays->transform()->localEulerAngles().z, 20) << "spin";
    EXPECT_EQ(band->transform()->localPosition().x, shineAt) << "the shine waits for the game";
}

}  // namespace
