/*
 * Checks the coin balance, the counters kept per level, the points text and when coins are saved.
 * Most tests drive a running game through its manager: they add or spend coins, start, lose, win
 * or restart a run, then compare the values in memory with those in the store. The balance
 * outlives a run, while the level's coins and near misses are zeroed at set moments that depend on
 * the current platform. The last test uses a real store file to tell a deferred save from an
 * immediate one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "flow/FlowTestKit.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Store.h"
#include "platform/ui/Text.h"
#include "scoring/CoinsDisplay.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"

namespace {

using flowtest::Board;
using flowtest::FlowTest;
using flowtest::Game;

class CurrencyTest : public FlowTest {
  protected:
    // The listener is added after the two seconds of start-up, so the recorded changes begin with
    // what the test itself does.
    CurrencyTest() {
        // Past the main menu's appearance at 1.2 s: the menu's coin display starts when its board shows.
        game.StepSeconds(2.0);
        currency = Brivo::CurrencyManager::Instance();
        currency->OnCoinsChange.Add(this, std::function<void(int)>([this](int v) { changes.push_back(v); }));
    }
    // The search includes inactive objects, so the display is found even when its board is hidden.
    // A missing display gives a text that matches no number, and the test fails on the comparison
    // instead of crashing.
    std::string MenuDisplay() const {
        auto* display = engine::FindObjectOfType<Brivo::CoinsDisplay>(true);
        return display && display->text ? display->text->text : "<none>";
    }
    // The default of -1 tells a balance that was never saved from a saved zero.
    static int Stored() { return engine::ObscuredPrefs::GetInt("coinsValue", -1); }

    Game game;
    Brivo::CurrencyManager* currency = nullptr;
    std::vector<int> changes;
};

TEST_F(CurrencyTest, FreshInstallStartsAtZeroAndShowsIt) {
    ASSERT_NE(currency, nullptr);
    EXPECT_EQ(currency->coinsValue, 0);
    EXPECT_EQ(MenuDisplay(), "0");
}

// Passing true to AddCoin defers the save: the balance, the listeners and the menu follow each
// pickup, but the store has no value until GameOver.
TEST_F(CurrencyTest, PickupsRaiseTheBalanceAtOnceButReachTheStoreOnlyWhenTheRunEnds) {
    game.game->LevelStartRun();
    for (int i = 0; i < 3; ++i)
        currency->AddCoin(1, true);
    EXPECT_EQ(currency->coinsValue, 3);
    EXPECT_EQ(currency->currentCoins, 3);
    // Listeners receive the new balance, not the amount added, so three single coins report 1, 2,
    // 3.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MenuDisplay(), "3");
    EXPECT_EQ(Stored(), -1);
    game.game->GameOver();
    EXPECT_EQ(Stored(), 3);
}

TEST_F(CurrencyTest, AWinSavesTheBalanceToo) {
    game.game->LevelStartRun();
    currency->AddCoin(7, true);
    EXPECT_EQ(Stored(), -1);
    game.game->GameWin();
    EXPECT_EQ(Stored(), 7);
}

// 5 - 8 leaves -3: the balance is not clamped at zero, and the negative value is saved as it is.
// Unlike a pickup, spending saves at once.
TEST_F(CurrencyTest, SpendingSavesAndMayGoBelowZero) {
    currency->AddCoin(5, true);
    currency->SpendCoint(8);
    EXPECT_EQ(currency->coinsValue, -3);
    EXPECT_EQ(Stored(), -3);
    EXPECT_EQ(changes.back(), -3);
    // Spending is not a pickup: the level's coins stay.
    EXPECT_EQ(currency->currentCoins, 5);
}

TEST_F(CurrencyTest, RestartZeroesTheLevelCoinsButNotTheNearMisses) {
    game.game->LevelStartRun();
    currency->AddCoin(4, true);
    currency->AddNearMiss(1);
    currency->AddNearMiss(1);
    game.game->GameOver();
    ASSERT_TRUE(game.boards->CurrentBoardIs(Board::continueGamePopup));
    game.game->ReloadLevelAfterGameOver(0.5f);
    // The reload was asked for after 0.5 s, so 0.6 s is enough for the restart event to have fired
    // exactly once.
    game.StepSeconds(0.6);
    EXPECT_EQ(game.Count("OnGameRestart"), 1);
    EXPECT_EQ(currency->currentCoins, 0);
    EXPECT_EQ(currency->currentMisses, 2);
    EXPECT_EQ(currency->coinsValue, 4);
    // The next start at the first platform zeroes both.
    game.FinishLoad();
    // Makes the level's coins non-zero again, so the zero after the start comes from LevelStartRun
    // and not from the earlier restart.
    currency->AddCoin(2, true);
    game.game->LevelStartRun();
    EXPECT_EQ(currency->currentCoins, 0);
    EXPECT_EQ(currency->currentMisses, 0);
}

TEST_F(CurrencyTest, AStartOnALaterPlatformKeepsTheLevelCounters) {
    currency->AddCoin(2, true);
    currency->AddNearMiss(1);
    // Must be set before the run starts, since LevelStartRun decides by the current platform
    // whether the counters are zeroed. On platform 2 the run is a continuation and both are kept.
    Brivo::LevelManager::currentLevelChunkID = 2;
    game.game->LevelStartRun();
    EXPECT_EQ(currency->currentCoins, 2);
    EXPECT_EQ(currency->currentMisses, 1);
}

TEST_F(CurrencyTest, PointsResetOnlyWhenALevelStartsLoadingAtItsFirstPlatform) {
    auto* points = Brivo::PointsManager::Instance();
    ASSERT_NE(points, nullptr);
    points->AddPoint();
    points->AddPoint();
    EXPECT_EQ(points->pointTxt->text, "2");
    // The component is enabled only while its text pulses, so this shows that adding a point
    // started the pulse.
    EXPECT_TRUE(points->enabled());
    // The event is raised by hand, so only the platform number differs between the two halves. On
    // platform 1 the load stops the pulse but keeps the 2 points; on platform 0 it also zeroes
    // them and empties the text.
    Brivo::LevelManager::currentLevelChunkID = 1;
    game.levels->OnLevelLoadStarts.Invoke();
    EXPECT_EQ(points->points, 2);
    EXPECT_FALSE(points->enabled());
    Brivo::LevelManager::currentLevelChunkID = 0;
    game.levels->OnLevelLoadStarts.Invoke();
    EXPECT_EQ(points->points, 0);
    EXPECT_EQ(points->pointTxt->text, "");
}

TEST_F(CurrencyTest, APointPulsesTheTextAndStopsPastTheEnd) {
    auto* points = Brivo::PointsManager::Instance();
    ASSERT_NE(points, nullptr);
    // The size is compared with the text's own scale, so the test does not depend on what the
    // content sets.
    const engine::Vector3 own = points->scale0;
    points->AddPoint();
    // The content's curve peaks halfway: at a third of a second the text is near twice its size.
    game.StepSeconds(1.0 / 3);
    EXPECT_GT(points->pointTxt->transform()->localScale().x, own.x * 1.8f);
    game.StepSeconds(1.0);
    EXPECT_FALSE(points->enabled());
    EXPECT_NEAR(points->pointTxt->transform()->localScale().x, own.x, own.x * 0.05f);
}

// A grant outside gameplay is flushed to the file at once: a second store opened on the same file sees it.
TEST(CurrencyStoreTest, AGrantOutsideGameplayReachesTheFileAtOnce) {
    flowtest::ResetProcessState();
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brivo_currency_store_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    engine::Store store;
    ASSERT_TRUE(store.Open((dir / "prefs.db").string()));
    // Installed before the game is created, so the game reads and writes this file from its start.
    // The inner scope ends the game before the store is detached again.
    engine::Store::SetCurrent(&store);
    {
        Game game;
        game.FinishLoad();
        auto* currency = Brivo::CurrencyManager::Instance();
        currency->AddCoin(2, true);
        engine::Store before;
        ASSERT_TRUE(before.Open((dir / "prefs.db").string()));
        // The 2 coins were added with true, so they are in memory only and a fresh reader finds no
        // key.
        EXPECT_FALSE(before.HasObscuredKey("coinsValue"));
        currency->AddCoin(300, false);
        engine::Store after;
        ASSERT_TRUE(after.Open((dir / "prefs.db").string()));
        // The grant with false writes the whole balance, 2 + 300, so it also saves the coins still
        // waiting from before.
        EXPECT_EQ(after.GetObscuredInt("coinsValue"), 302);
    }
    // Detached before the local store goes out of scope, or the current store would be a dangling
    // pointer for later tests.
    engine::Store::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
