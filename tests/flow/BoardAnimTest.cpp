/*
 * Checks how panels slide, images fade and boards replace one another. The element tests build
 * single objects on a small canvas and advance a simulated clock frame by frame, so the timing
 * does not depend on the machine. The board tests use a whole Game and compare the shown flags,
 * and in one case the recorded hooks, after each ShowBoard.
 */
#include <gtest/gtest.h>

#include "flow/BoardAnim.h"
#include "flow/FlowTestKit.h"
#include "flow/GuiImageAnim.h"
#include "flow/GuiRectAnim.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace flowtest {
namespace {

using Brivo::GuiImageAnim;
using Brivo::GuiRectAnim;
using Direction = GuiRectAnim::AnimDirection;

// A canvas 450 x 800 units (the reference size on a 1080 x 1920 screen) to put elements on.
class ElementTest : public FlowTest {
  protected:
    // The engine member is constructed before this body runs, so it already exists when the
    // objects are created. Log output to stderr is switched off for the whole test, and the
    // destructor turns it back on because the setting is global.
    ElementTest() {
        engine::Log::SetStderrEnabled(false);
        engine::ConstructionScope scope;
        canvasObject = engine::GameObject::Create("Canvas");
        canvasObject->AddComponent<engine::RectTransform>();
        canvasObject->AddComponent<engine::Canvas>()->referenceResolution = {450, 800};
    }
    ~ElementTest() override { engine::Log::SetStderrEnabled(true); }

    // Builds a panel that has not yet seen a frame; tests call Step before using it. The direction
    // is set before that first frame. The place (10, 20) is deliberately not the origin, so mixing
    // up an offset and a position shows in the numbers.
    GuiRectAnim* Panel(Direction direction, engine::Vector2 size, bool opposite = false,
                       bool withButton = false) {
        engine::ConstructionScope scope;
        engine::GameObject* go = engine::GameObject::Create("Panel", canvasObject->transform());
        go->AddComponent<engine::RectTransform>()->size = size;
        go->transform()->SetLocalPosition({10, 20, 0});
        if (withButton)
            go->AddComponent<engine::Button>();
        auto* anim = go->AddComponent<GuiRectAnim>();
        anim->myDirection = direction;
        anim->useOppositeExitDirection = opposite;
        return anim;
    }
    // One frame is 1/60 of a simulated second, so 120 frames make 2 seconds and 150 make 2.5.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(1.0 / 60);
            e.Frame();
        }
    }

    engine::Engine e;
    engine::GameObject* canvasObject = nullptr;
};

TEST_F(ElementTest, HiddenPositionLiesJustPastItsEdge) {
    struct Case {
        Direction direction;
        engine::Vector2 offset;
    };
    // (canvas + element) x (0.5 + 0.01): 459 = (800 + 100) x 0.51 and 331.5 = (450 + 200) x 0.51.
    const Case cases[] = {
        {Direction::up, {0, 459}},
        {Direction::down, {0, -459}},
        {Direction::right, {331.5f, 0}},
        {Direction::left, {-331.5f, 0}},
    };
    for (const Case& c : cases) {
        GuiRectAnim* anim = Panel(c.direction, {200, 100});
        Step();
        anim->Hide();
        // Subtracting the shown position removes the panel's own (10, 20) and leaves the pure
        // offset.
        const engine::Vector3 hidden = anim->hidePosition() - anim->showPosition();
        EXPECT_NEAR(hidden.x, c.offset.x, 1e-3f) << static_cast<int>(c.direction);
        EXPECT_NEAR(hidden.y, c.offset.y, 1e-3f) << static_cast<int>(c.direction);
    }
}

// The panel enters from the left and leaves to the right, ending at 10 + 331.5 = 341.5. The next
// Show must start again from the left, at 10 - 331.5 = -321.5.
TEST_F(ElementTest, OppositeExitLeavesTheOtherWayAndReturnsFromItsOwnEdge) {
    GuiRectAnim* anim = Panel(Direction::left, {200, 100}, true);
    Step();
    anim->Show();
    Step(150);
    ASSERT_EQ(anim->transform()->localPosition(), anim->showPosition());
    anim->Hide();
    Step(150);
    EXPECT_NEAR(anim->transform()->localPosition().x, 10 + 331.5f, 1e-3f);
    anim->Show();
    // Read without a step in between, so the jump to the entry edge has to happen inside Show
    // itself and not on the next frame.
    EXPECT_NEAR(anim->transform()->localPosition().x, 10 - 331.5f, 1e-3f);
    Step(150);
    EXPECT_EQ(anim->transform()->localPosition(), anim->showPosition());
}

// No frame passes between these calls, so a count that changes was raised inside the call. The
// second Show is ignored with its callback although the slide is still running, while Hide is
// accepted in the middle of the slide and calls its own.
TEST_F(ElementTest, ShowCallsItsCallbackAtTheStartAndNotWhenAlreadyShown) {
    GuiRectAnim* anim = Panel(Direction::up, {200, 100});
    Step();
    int calls = 0;
    anim->Show([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(anim->animating());
    anim->Show([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    anim->Hide([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_F(ElementTest, SlideAndFadeFinishWithinTwoSecondsAtTimeScaleZero) {
    GuiRectAnim* panel = Panel(Direction::down, {200, 100});
    engine::Image* image = nullptr;
    GuiImageAnim* fade = nullptr;
    {
        engine::ConstructionScope scope;
        engine::GameObject* imageObject = engine::GameObject::Create("Fader", canvasObject->transform());
        image = imageObject->AddComponent<engine::Image>();
        // Four different channel values, so the later comparison proves that the fade restores the
        // original colour and its alpha of 0.8, not simply full opacity.
        image->color = {0.2f, 0.4f, 0.6f, 0.8f};
        fade = imageObject->AddComponent<GuiImageAnim>();
        fade->hideImmediatelyAtAwake = true;
    }
    Step();
    // The first frame has already hidden the image: the alpha is 0 and the image is disabled, yet
    // the original alpha must be remembered for Show.
    ASSERT_EQ(image->color.a, 0.0f);
    ASSERT_FALSE(image->enabled());
    // The scale stops scaled game time, but the animations must go on, as they would have to in a
    // paused game. Step still advances the clock, so 120 frames are the 2 seconds allowed.
    engine::Time::SetTimeScale(0);
    panel->Show();
    fade->Show();
    Step(120);
    EXPECT_EQ(image->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    // The fade component switches itself off when it is done, so Show and Hide have to wake it
    // again.
    EXPECT_FALSE(fade->enabled());
    EXPECT_EQ(panel->transform()->localPosition(), panel->showPosition());
    EXPECT_FALSE(panel->animating());
    fade->Hide();
    Step(120);
    EXPECT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(image->enabled());
}

TEST_F(ElementTest, ButtonIsLockedWhileSlidingAndFreedOnArrival) {
    GuiRectAnim* anim = Panel(Direction::up, {200, 100}, false, true);
    auto* button = anim->GetComponent<engine::Button>();
    Step();
    anim->Show();
    // The lock takes effect inside Show, before any frame, so no press can slip in at the start of
    // the slide.
    EXPECT_FALSE(button->interactable);
    Step(150);
    EXPECT_TRUE(button->interactable);
    // With this flag the animation leaves the button as it was, and it stays usable while the
    // panel hides.
    anim->dontChangeButton = true;
    anim->Hide();
    EXPECT_TRUE(button->interactable);
}

TEST_F(ElementTest, ElementWithoutCanvasIsReportedAndDeactivated) {
    engine::GameObject* go = engine::GameObject::Create("Orphan");
    go->AddComponent<engine::RectTransform>();
    std::vector<std::string> errors;
    // Keeps errors only, so other messages do not disturb the exact comparison below. The lambda
    // refers to the local list, so the listener has to be removed before the test ends.
    const int listener = engine::Log::AddListener([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            errors.emplace_back(text);
    });
    go->AddComponent<GuiRectAnim>();
    Step();
    engine::Log::RemoveListener(listener);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(errors, (std::vector<std::string>{"canvas==null Orphan"}));
}

TEST_F(FlowTest, ShowBoardHidesTheOldBoardUnlessTheNewOneKeepsIt) {
    Game g;
    g.FinishLoad();
    g.game->LevelStartRun();
    g.StepSeconds(2.5);
    Brivo::BoardAnim* gameplay = g.boards->boards[static_cast<int>(Board::gameplay)].get();
    Brivo::BoardAnim* popup = g.boards->boards[static_cast<int>(Board::continueGamePopup)].get();
    ASSERT_TRUE(popup->dontHideOther);
    // Throws away the hooks recorded while loading and starting the level, so the next comparison
    // sees only this switch.
    g.TakeHooks();
    g.boards->ShowBoard(Board::continueGamePopup);
    EXPECT_TRUE(gameplay->isShown);
    EXPECT_TRUE(popup->isShown);
    // The hide hook for gameplay is reported even though the board stays visible under the popup,
    // so the hook marks the loss of the front place and not the disappearance.
    EXPECT_EQ(g.TakeHooks(),
              (std::vector<std::string>{"OnBoardHide:gameplay", "OnBoardShow:continueGamePopup"}));

    g.boards->ShowBoard(Board::shop);
    EXPECT_FALSE(popup->isShown);
    EXPECT_TRUE(g.boards->boards[static_cast<int>(Board::shop)]->isShown);
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnBoardHide:continueGamePopup", "OnBoardShow:shop"}));

    // Showing the board that is already in front runs a full hide and show, and it must end up
    // shown.
    g.boards->ShowBoard(Board::shop);
    EXPECT_TRUE(g.boards->boards[static_cast<int>(Board::shop)]->isShown);
    EXPECT_EQ(g.TakeHooks(), (std::vector<std::string>{"OnBoardHide:shop", "OnBoardShow:shop"}));
}

// What follows a popup decides the fate of the board the popup kept: the board itself comes back to the
// front, any other board takes it away.
TEST_F(FlowTest, BoardKeptUnderAPopupGoesWithWhatReplacesThePopup) {
    // One sequence of three boards, and whether the first is still visible after the third has
    // come.
    struct Case {
        Board under, popup, next;
        bool underShown;
    };
    const Case cases[] = {
        {Board::gameplay, Board::continueGamePopup, Board::loadingScreen, false},
        {Board::gameplay, Board::continueGamePopup, Board::mainMenu, false},
        {Board::gameplay, Board::continueGamePopup, Board::gameplay, true},
        {Board::resultScreen, Board::rateMePopup, Board::resultScreen, true},
        {Board::resultScreen, Board::rateMePopup, Board::loadingScreen, false},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so no board kept by an earlier sequence can affect the next
        // one.
        Game g;
        g.FinishLoad();
        auto board = [&](Board b) { return g.boards->boards[static_cast<int>(b)].get(); };
        g.boards->ShowBoard(c.under);
        g.boards->ShowBoard(c.popup);
        ASSERT_TRUE(board(c.popup)->dontHideOther);
        ASSERT_TRUE(board(c.under)->isShown);
        g.boards->ShowBoard(c.next);
        EXPECT_EQ(board(c.under)->isShown, c.underShown)
            << Brivo::BoardManager::ToString(c.under) << " under " << Brivo::BoardManager::ToString(c.popup)
            << " then " << Brivo::BoardManager::ToString(c.next);
        EXPECT_FALSE(board(c.popup)->isShown);
        EXPECT_TRUE(board(c.next)->isShown);
        // Once replaced, the board is no longer kept: the next switch leaves it alone.
        g.boards->ShowBoard(Board::shop);
        // No case has the shop as its lower board, so this expects hidden each time. Where the
        // board had returned to the front, the shop replaces it in the normal way; elsewhere it
        // was hidden already and must not come back.
        EXPECT_EQ(board(c.under)->isShown, c.under == Board::shop);
    }
}

// Checked on a new game before FinishLoad. The panels are tested as well as the board, because
// each keeps a show flag of its own that could disagree with isShown.
TEST_F(FlowTest, EveryBoardStartsHidden) {
    Game g;
    for (int b = 0; b < Brivo::BoardManager::kBoardCount; ++b) {
        Brivo::BoardAnim* board = g.boards->boards[static_cast<std::size_t>(b)].get();
        ASSERT_NE(board, nullptr) << b;
        EXPECT_FALSE(board->isShown) << b;
        for (const auto& panel : board->guiRectAnims)
            EXPECT_FALSE(panel->show) << b;
    }
}

}  // namespace
}  // namespace flowtest
