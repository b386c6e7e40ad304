// The result screen of a won level, in the real main scene: the count's ticks and pitch, the pulse, the best
// score, the double-coins offer and its payment, the chance interstitial and the next button.
#include "screens/ScreensTestKit.h"

#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "screens/ShopManager.h"
#include "screens/TapToNextButton.h"

namespace screentest {
namespace {

using ResultScreenTest = ScreensTest;

TEST_F(ResultScreenTest, CountsCarsMissesAndCoinsTwentyFiveATickWithThePitchRising) {
    Game g;
    g.FinishLoad();
    ClipRecorder ticks("scoreUp");
    Win(g, 60, 30, 7);
    // The board 0.1 s after the win, the count 1.35 s after that.
    g.StepSeconds(0.15);
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen));
    EXPECT_EQ(Result().levelTxt->text, "Level 1");
    EXPECT_EQ(Result().nearMissesCountTxt->text, "30");
    EXPECT_EQ(Count().coinsTxt->text, "7");
    g.StepSeconds(1.3);
    EXPECT_TRUE(ticks.pitches.empty());
    std::vector<int> steps;
    int last = Points();
    for (int i = 0; i < 60 && steps.size() < 6; ++i) {
        g.Step();
        if (Points() != last) {
            steps.push_back(Points() - last);
            last = Points();
            EXPECT_EQ(Count().scoreTxt->text, std::to_string(last));
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{25, 25, 10, 25, 5, 7}));
    ASSERT_EQ(ticks.pitches.size(), 6u);
    for (std::size_t i = 0; i < ticks.pitches.size(); ++i)
        EXPECT_NEAR(ticks.pitches[i], 0.9f + 0.0075f * static_cast<float>(i), 1e-5f) << "tick " << i;
    EXPECT_EQ(Points(), 97);
}

TEST_F(ResultScreenTest, TicksComeAFifthOfAQuarterSecondApartOnRealTime) {
    Game g;
    g.FinishLoad();
    Win(g, 60, 0, 0);
    for (int i = 0; i < 120 && Points() == 0; ++i)
        g.Step();
    ASSERT_EQ(Points(), 25);
    engine::Time::SetTimeScale(0);
    g.Step(2);
    EXPECT_EQ(Points(), 25);
    g.Step(2);
    EXPECT_EQ(Points(), 50);
}

TEST_F(ResultScreenTest, ThePulseLoopsWhilePointsAreAddedThenSwellsOnceAndSettles) {
    Game g;
    g.FinishLoad();
    engine::GameObject* score = Count().scoreTrans.front().get();
    const engine::Vector3 own = score->transform()->localScale();
    Win(g, 200, 0, 0);  // eight ticks: 0.35 s of counting
    g.StepSeconds(1.45);
    float largestWhileCounting = 0;
    while (Count().addingPoints) {
        largestWhileCounting = std::max(largestWhileCounting, score->transform()->localScale().x / own.x);
        g.Step();
    }
    EXPECT_GT(largestWhileCounting, 1.05f);
    // The pulse under way ends, then the final swell goes higher than a pulse and comes back.
    float largestAfter = 0;
    for (int i = 0; i < 90; ++i) {
        g.Step();
        largestAfter = std::max(largestAfter, score->transform()->localScale().x / own.x);
    }
    EXPECT_GT(largestAfter, 1.2f);
    EXPECT_NEAR(score->transform()->localScale().x, own.x, 1e-4f);
    g.StepSeconds(1);
    EXPECT_NEAR(score->transform()->localScale().x, own.x, 1e-4f);
}

TEST_F(ResultScreenTest, TheBestScoreIsKeptAndShownOnlyWhenStrictlyBeaten) {
    struct Case {
        int stored;
        bool beaten;
    };
    // The count makes 60 points.
    const Case cases[] = {{-1, true}, {0, true}, {59, true}, {60, false}, {75, false}};
    for (const Case& c : cases) {
        flowtest::ResetProcessState();
        if (c.stored >= 0)
            engine::Prefs::SetInt("BestScore", c.stored);
        Game g;
        g.FinishLoad();
        Win(g, 60, 0, 0);
        FinishCount(g);
        ASSERT_EQ(Points(), 60);
        EXPECT_EQ(Shown(Count().bestScoreAnim), c.beaten) << "stored " << c.stored;
        EXPECT_EQ(engine::Prefs::GetInt("BestScore", -1), c.beaten ? 60 : c.stored) << "stored " << c.stored;
        EXPECT_TRUE(Shown(Count().hideResultScreenButton));
    }
}

TEST_F(ResultScreenTest, TheOfferPaysTheRunsCoinsButAtLeast300OnceForOneWatchedVideo) {
    struct Case {
        int runCoins, offered;
    };
    for (const Case& c : {Case{0, 300}, Case{120, 300}, Case{300, 300}, Case{450, 450}}) {
        flowtest::ResetProcessState();
        Game g;
        g.FinishLoad();
        SetVideoReady(true);
        Currency().AddCoin(c.runCoins, true);
        Win(g, 10, 0, c.runCoins);
        FinishCount(g);
        const std::string label = "run coins " + std::to_string(c.runCoins);
        ASSERT_TRUE(Shown(Result().showDoubleCoinsObject)) << label;
        EXPECT_EQ(Result().doubleCoinsButtonValueTxt->text, std::to_string(c.offered)) << label;
        EXPECT_EQ(Result().doubleCoinsButtonValueTxtShadow->text, std::to_string(c.offered)) << label;
        const int balance = Currency().coinsValue;
        ASSERT_TRUE(Click(g, "Button_DoubleCoinsForVideo")) << label;
        // A second press before the video reports asks again, but one reward pays once.
        ASSERT_TRUE(Click(g, "Button_DoubleCoinsForVideo")) << label;
        Reward();
        Reward();
        EXPECT_EQ(static_cast<int>(Currency().coinsValue), balance + c.offered) << label;
        // Paid at once into the store.
        EXPECT_EQ(engine::ObscuredPrefs::GetInt("coinsValue", -1), balance + c.offered) << label;
        g.StepSeconds(1.5);
        EXPECT_FALSE(Shown(Result().showDoubleCoinsObject)) << label;
        EXPECT_TRUE(Shown(Count().hideResultScreenButton)) << label;
        // Its handler, called late, pays nothing more.
        Result().DoubleCoinsSuccess();
        EXPECT_EQ(static_cast<int>(Currency().coinsValue), balance + c.offered) << label;
    }
}

TEST_F(ResultScreenTest, ABalanceThatPaysForTheNextCarShowsTheNewItemPanelInsteadOfTheOffer) {
    struct Case {
        int belowTrigger;  // coins short of the next car's price when the level is won
        bool newItemAtOnce;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{300, false}}) {
        flowtest::ResetProcessState();
        Game g;
        g.FinishLoad();
        SetVideoReady(true);
        const int trigger = Brivo::ShopManager::Instance()->GetCoinValueTriggerToOpenShop();
        ASSERT_LT(trigger, 1000000) << "the shop has a car to buy";
        Currency().AddCoin(trigger - c.belowTrigger, false);
        Win(g, 10, 0, 0);
        g.StepSeconds(0.2);
        const std::string label = "short by " + std::to_string(c.belowTrigger);
        EXPECT_EQ(Shown(Result().newItemObject), c.newItemAtOnce) << label;
        FinishCount(g);
        EXPECT_EQ(Shown(Result().showDoubleCoinsObject), !c.newItemAtOnce) << label;
        if (c.newItemAtOnce)
            continue;
        // The doubled coins reach the price: the panel takes the offer's place.
        ASSERT_TRUE(Click(g, "Button_DoubleCoinsForVideo")) << label;
        Reward();
        EXPECT_TRUE(Shown(Result().newItemObject)) << label;
        EXPECT_FALSE(Shown(Result().showDoubleCoinsObject)) << label;
    }
}

TEST_F(ResultScreenTest, NoOfferWithoutAVideoToPayIt) {
    Game g;
    g.FinishLoad();
    Win(g, 10, 0, 50);
    FinishCount(g);
    EXPECT_FALSE(Shown(Result().showDoubleCoinsObject));
    EXPECT_TRUE(Shown(Count().hideResultScreenButton));
}

TEST_F(ResultScreenTest, AVideoClosedWithoutRewardPaysNothingAndBringsTheOfferBackASecondLater) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    Win(g, 10, 0, 0);
    FinishCount(g);
    const int balance = Currency().coinsValue;
    ASSERT_TRUE(Click(g, "Button_DoubleCoinsForVideo"));
    Result().showDoubleCoinsObject->Hide();
    CloseWithoutReward();
    g.StepSeconds(0.9);
    EXPECT_FALSE(Shown(Result().showDoubleCoinsObject));
    g.StepSeconds(0.2);
    EXPECT_TRUE(Shown(Result().showDoubleCoinsObject));
    EXPECT_TRUE(Shown(Count().hideResultScreenButton));
    EXPECT_EQ(static_cast<int>(Currency().coinsValue), balance);
    // A reward after the failure was reported is not the offer's: nothing is paid.
    Reward();
    EXPECT_EQ(static_cast<int>(Currency().coinsValue), balance);
}

TEST_F(ResultScreenTest, TheChanceInterstitialReplacesTheNextButtonsOwn) {
    struct Case {
        int chance;
        bool shown;
    };
    for (const Case& c : {Case{0, false}, Case{100, true}}) {
        flowtest::ResetProcessState();
        engine::Prefs::SetInt("ShowAdsMissUser_Int", c.chance);
        Game g;
        g.FinishLoad();
        Win(g, 10, 0, 0);
        FinishCount(g);
        EXPECT_EQ(Result().isShowAdBefore, c.shown) << "chance " << c.chance;
        ASSERT_TRUE(Click(g, "Button_HideResultScreen"));
        EXPECT_FALSE(Result().isShowAdBefore) << "chance " << c.chance;
    }
}

TEST_F(ResultScreenTest, NextDuringTheCountAddsTheRestAtOnceAndLoadsTheNextLevel) {
    Game g;
    g.FinishLoad();
    SetVideoReady(true);
    engine::Prefs::SetInt("ShowAdsMissUser_Int", 100);
    Win(g, 2000, 1000, 400);  // 136 ticks: almost 7 s of counting
    g.StepSeconds(1.5);
    ASSERT_TRUE(Count().addingPoints);
    ASSERT_LT(Points(), 3400);
    // Back from the shop during the count, the next button is showing again, raised above the banner strip.
    Brivo::ShopManager::Instance()->Show();
    g.StepSeconds(0.2);
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::shop));
    Brivo::ShopManager::Instance()->Hide();
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::resultScreen));
    g.StepSeconds(1);
    ASSERT_TRUE(Shown(Count().hideResultScreenButton));
    ASSERT_TRUE(Count().addingPoints);
    EXPECT_EQ(Brivo::TapToNextButton::instance->transform()->localPosition().y,
              Brivo::TapToNextButton::kRaisedY);
    g.TakeHooks();
    ASSERT_TRUE(Click(g, "Button_HideResultScreen"));
    // The tick under way ends its wait; everything else follows in that frame.
    g.Step(3);
    EXPECT_EQ(Points(), 3400);
    EXPECT_TRUE(Count().countFinished());
    EXPECT_FALSE(Shown(Count().bestScoreAnim));
    EXPECT_FALSE(Shown(Result().showDoubleCoinsObject));
    EXPECT_EQ(engine::Prefs::GetInt("BestScore", 0), 3400);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::loadingScreen));
    // Nothing of the result screen comes back over the loading screen: no button, no interstitial of its own.
    g.StepSeconds(0.6);
    EXPECT_FALSE(Shown(Count().hideResultScreenButton));
    EXPECT_FALSE(Result().isShowAdBefore);
    g.StepSeconds(1.5);
    EXPECT_EQ(g.Count("OnLevelLoadStarts"), 1);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 1);
    EXPECT_TRUE(g.game->gameIsRunning);
}

TEST_F(ResultScreenTest, NextPressedAgainAsTheButtonLeavesLoadsOneLevel) {
    Game g;
    g.FinishLoad();
    Win(g, 10, 0, 0);
    FinishCount(g);
    g.TakeHooks();
    ASSERT_TRUE(Click(g, "Button_HideResultScreen"));
    Click(g, "Button_HideResultScreen");
    g.StepSeconds(3);
    ASSERT_TRUE(g.game->gameIsRunning);
    // A press that arrives once the next level plays would skip a level.
    Result().Button_HideResultScreen();
    g.StepSeconds(2);
    EXPECT_EQ(g.Count("OnLevelLoadStarts"), 1);
    EXPECT_EQ(Brivo::LevelManager::currentLevelID(), 1);
}

}  // namespace
}  // namespace screentest
