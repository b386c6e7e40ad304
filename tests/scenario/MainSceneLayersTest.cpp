// What the user interface of the real main scene draws, in process on a simulated clock: no popup dimmer
// darkens the launch, and the play overlay with its near-miss texts stays under the menu and every screen
// that opens over play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "content/MainScene.h"
#include "flow/BoardManager.h"
#include "platform/EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "scoring/NearMissAnimManager.h"
#include "scoring/NearMissTxtAnim.h"

namespace scenario {
namespace {

using Board = Brivo::BoardManager::Board;

class MainSceneLayers : public testing::Test {
  protected:
    MainSceneLayers() {
        engine::Store::SetCurrent(&store);
        e.input().SetScreenSize(540, 960);
        content::RegisterContent();
        engine::SceneManager::LoadScene(content::kMainScene);
    }
    ~MainSceneLayers() override { engine::Store::SetCurrent(nullptr); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(1.0 / 60);
            e.Frame();
        }
    }
    static const engine::GameObject* ObjectOf(const engine::UiDrawItem& item) {
        return item.image ? item.image->gameObject() : item.text->gameObject();
    }
    // The board an element belongs to ("Board_..." above it), or empty.
    static std::string BoardOf(const engine::UiDrawItem& item) {
        for (const engine::Transform* t = ObjectOf(item)->transform(); t; t = t->parent())
            if (t->gameObject()->name().rfind("Board_", 0) == 0)
                return t->gameObject()->name();
        return {};
    }
    static bool UnderNearMissText(const engine::UiDrawItem& item) {
        for (const engine::Transform* t = ObjectOf(item)->transform(); t; t = t->parent())
            if (t->gameObject()->GetComponent<Brivo::NearMissTxtAnim>())
                return true;
        return false;
    }

    engine::Store store;
    engine::test::ErrorCapture errors;
    engine::Engine e;
    std::vector<engine::UiDrawItem> drawn;
};

TEST_F(MainSceneLayers, NoDimmerDarkensTheLaunch) {
    // From the first frame until the menu is up, nothing but the loading screen may cover the scene.
    float darkest = 0;
    std::string where;
    for (int frame = 0; frame < 90; ++frame) {
        Step();
        engine::UiEventSystem::CollectDrawList(drawn);
        for (const engine::UiDrawItem& item : drawn) {
            if (item.image && ObjectOf(item)->name() == "Dimmer" && item.color.a > darkest) {
                darkest = item.color.a;
                where = BoardOf(item) + " at frame " + std::to_string(frame);
            }
        }
    }
    EXPECT_LE(darkest, 0.01f) << where;
}

TEST_F(MainSceneLayers, NearMissTextsDrawUnderTheMenuAndEveryScreenThatOpensOverPlay) {
    Step(150);
    auto* boards = Brivo::BoardManager::Instance();
    auto* nearMiss = Brivo::NearMissAnimManager::Instance();
    ASSERT_NE(boards, nullptr);
    ASSERT_NE(nearMiss, nullptr);
    for (const Board over : {Board::continueGamePopup, Board::resultScreen, Board::loadingScreen,
                             Board::waitForPM, Board::shop, Board::mainMenu}) {
        const std::string name = std::string("Board_") + Brivo::BoardManager::ToString(over);
        SCOPED_TRACE(name);
        boards->ShowBoard(Board::gameplay);
        Step(30);
        nearMiss->GetTxtAnim()->Show();
        boards->ShowBoard(over);
        Step(20);
        engine::UiEventSystem::CollectDrawList(drawn);
        int lastNearMiss = -1, firstOver = -1;
        for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
            if (UnderNearMissText(drawn[static_cast<std::size_t>(i)]))
                lastNearMiss = i;
            if (firstOver < 0 && BoardOf(drawn[static_cast<std::size_t>(i)]) == name)
                firstOver = i;
        }
        ASSERT_GE(lastNearMiss, 0) << "the near-miss text is still rising";
        ASSERT_GE(firstOver, 0);
        EXPECT_LT(lastNearMiss, firstOver);
    }
}

// Every element of a board leaves with it: nothing of a board that was replaced still draws (or takes a tap)
// once its slide-out is over.
TEST_F(MainSceneLayers, NothingOfAReplacedBoardStaysOnScreen) {
    Step(150);
    auto* boards = Brivo::BoardManager::Instance();
    ASSERT_NE(boards, nullptr);
    for (int b = 0; b < Brivo::BoardManager::kBoardCount; ++b) {
        const Board board = static_cast<Board>(b);
        const Board next = board == Board::loadingScreen ? Board::mainMenu : Board::loadingScreen;
        const std::string name = std::string("Board_") + Brivo::BoardManager::ToString(board);
        SCOPED_TRACE(name);
        boards->ShowBoard(board);
        Step(120);
        boards->ShowBoard(next);
        Step(150);
        engine::UiEventSystem::CollectDrawList(drawn);
        for (const engine::UiDrawItem& item : drawn) {
            const engine::Rect& r = item.screenRect;
            const bool onScreen = r.xMax() > 0 && r.xMin() < 540 && r.yMax() > 0 && r.yMin() < 960;
            if (onScreen && item.color.a > 0.01f) {
                EXPECT_NE(BoardOf(item), name) << ObjectOf(item)->name() << " still shows";
            }
        }
    }
}

}  // namespace
}  // namespace scenario
