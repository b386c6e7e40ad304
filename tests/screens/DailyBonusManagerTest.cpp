// The daily bonus on the real main scene: on which days the board opens (first day, same day, next day,
// the clock turned back, midnight passing in a run), what a claim pays and stores, the claim's timings, and
// the row starting over after its last reward.
#include <gtest/gtest.h>

#include <string>

#include "cars/CarsCannon.h"
#include "platform/ui/Image.h"
#include "screens/ShopTestKit.h"

namespace screenstest {
namespace {

using Brivo::DailyBonusManager;
using engine::LocalDate;

constexpr LocalDate kDay{2026, 3, 14};
constexpr LocalDate kNextDay{2026, 3, 15};

using DailyBonusTest = ScreensTest;

TEST_F(DailyBonusTest, BoardOpensOnTheFirstAskOfEachLaterDayAndNeverOnTheFirstDayOfPlay) {
    struct Case {
        const char* name;
        LocalDate today;
        bool opens;
        LocalDate stored;  // the day kept afterwards
    };
    constexpr LocalDate kLater{2026, 4, 20};
    // One player's starts, in order, on the same store.
    for (const Case c :
         {Case{"first start ever", kDay, false, kDay}, Case{"again that day", kDay, false, kDay},
          Case{"the next day", kNextDay, true, kNextDay},
          Case{"again after the claim", kNextDay, false, kNextDay},
          Case{"clock turned back", kDay, false, kNextDay}, Case{"a month later", kLater, true, kLater}}) {
        engine::Calendar::SetToday(c.today);
        Screens g;
        g.FinishLoad();
        EXPECT_EQ(g.boards->CurrentBoardIs(Board::dailyBonus), c.opens) << c.name;
        // While the board waits for its claim, play cannot start.
        EXPECT_EQ(Brivo::CarsCannon::Instance()->allowInput, !c.opens) << c.name;
        if (c.opens) {
            ASSERT_TRUE(g.Click("ButtonGet")) << c.name;
            g.StepSeconds(2);
            EXPECT_TRUE(g.boards->CurrentBoardIs(Board::mainMenu)) << c.name;
            EXPECT_TRUE(Brivo::CarsCannon::Instance()->allowInput) << c.name;
        }
        EXPECT_EQ(DailyBonusManager::lastBonusDay(), std::optional<LocalDate>(c.stored)) << c.name;
    }
    EXPECT_EQ(DailyBonusManager::dailyBonusRewardIndex(), 2);
}

TEST_F(DailyBonusTest, MidnightPassingDuringARunOffersTheBoardAtTheNextAsk) {
    LocalDate today = kDay;
    engine::Calendar::SetSource([&today] { return today; });
    engine::ObscuredPrefs::SetInt(DailyBonusManager::kLastDayKey, kDay.ToNumber());
    Screens g;
    g.FinishLoad();
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::mainMenu));
    EXPECT_FALSE(g.bonus->TryToShowDailyBonus());
    today = kNextDay;
    EXPECT_TRUE(g.bonus->TryToShowDailyBonus());
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::dailyBonus));
    EXPECT_EQ(g.bonus->backBoard, Board::mainMenu);
    // Asked again while it is open, it does not open a second time.
    EXPECT_FALSE(g.bonus->TryToShowDailyBonus());
}

TEST_F(DailyBonusTest, ClaimPaysAtOnceThenFadesAndGoesBackAfterAboutPointEightFiveSeconds) {
    engine::ObscuredPrefs::SetInt(DailyBonusManager::kLastDayKey, kDay.ToNumber());
    engine::Calendar::SetToday(kNextDay);
    Screens g;
    g.FinishLoad();
    ASSERT_TRUE(g.boards->CurrentBoardIs(Board::dailyBonus));
    DailyBonusManager* bonus = g.bonus;
    // Stored index 0: no ticks, every tile shown, the first highlighted.
    for (int i = 0; i < bonus->rewardCount(); ++i) {
        EXPECT_FALSE(bonus->checkTicks[static_cast<std::size_t>(i)]->activeSelf()) << i;
        EXPECT_TRUE(bonus->rewards[static_cast<std::size_t>(i)]->activeSelf()) << i;
        EXPECT_EQ(bonus->selections[static_cast<std::size_t>(i)]->activeSelf(), i == 0) << i;
    }
    const int before = g.currency->coinsValue;
    const int reward = bonus->rewardCoinsValue[0];
    ASSERT_GT(reward, 0);
    g.sounds.clear();
    ASSERT_TRUE(g.Click("ButtonGet"));
    EXPECT_EQ(g.Count("dailyBonusReward"), 1);
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), before + reward);
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("coinsValue"), before + reward);
    EXPECT_EQ(DailyBonusManager::dailyBonusRewardIndex(), 1);
    EXPECT_TRUE(bonus->checkTicks[0]->activeSelf());
    EXPECT_FALSE(bonus->rewards[0]->activeSelf());
    EXPECT_FALSE(bonus->selections[0]->activeSelf());

    // A second tap during the claim does nothing.
    bonus->ButtonGet();
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), before + reward);
    EXPECT_EQ(DailyBonusManager::dailyBonusRewardIndex(), 1);

    // The highlight fades over 0.25 s after a 0.1 s pause; the board goes back at about 0.85 s and input
    // follows 0.5 s later.
    engine::Image* helper = bonus->getAnimHelperImage.get();
    g.StepSeconds(0.05);
    EXPECT_TRUE(helper->enabled());
    EXPECT_FLOAT_EQ(helper->color.a, 1.0f);
    g.StepSeconds(0.17);
    EXPECT_GT(helper->color.a, 0.1f);
    EXPECT_LT(helper->color.a, 0.9f);
    g.StepSeconds(0.53);  // 0.75 s
    EXPECT_FALSE(helper->enabled());
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::dailyBonus));
    g.StepSeconds(0.15);  // 0.9 s
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::mainMenu));
    EXPECT_FALSE(Brivo::CarsCannon::Instance()->allowInput);
    g.StepSeconds(0.4);  // 1.3 s
    EXPECT_FALSE(Brivo::CarsCannon::Instance()->allowInput);
    g.StepSeconds(0.1);  // 1.4 s
    EXPECT_TRUE(Brivo::CarsCannon::Instance()->allowInput);
}

TEST_F(DailyBonusTest, RewardsPayCoinsCarsOrBothAndTheRowStartsOverAfterItsLast) {
    struct Case {
        const char* name;
        int storedIndex;
        bool carOwnedAndOff;  // the reward's car is already owned, switched off
        int slot;             // the reward paid
    };
    for (const Case c :
         {Case{"coins only", 0, false, 0}, Case{"coins and a car", 2, false, 2},
          Case{"last of the row", 6, false, 6}, Case{"round again", 7, false, 0},
          Case{"car already owned", 9, true, 2}, Case{"count at the top", 2147483647, false, 1}}) {
        flowtest::ResetProcessState();
        Screens g;
        g.FinishLoad();
        DailyBonusManager* bonus = g.bonus;
        ASSERT_EQ(bonus->rewardCount(), 7);
        const int car = bonus->rewardUnlockCarIDValue[static_cast<std::size_t>(c.slot)];
        if (c.carOwnedAndOff) {
            g.shop->Unlock(car);
            g.shop->Button_ItemOnSlider(car);
            g.StepSeconds(0.3);
            ASSERT_FALSE(g.shop->IsSwitchedOn(car));
        }
        DailyBonusManager::SetDailyBonusRewardIndex(c.storedIndex);
        EXPECT_EQ(bonus->NextRewardSlot(), c.slot) << c.name;
        bonus->ShowDailyBonus();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bonus->checkTicks[static_cast<std::size_t>(i)]->activeSelf(), i < c.slot)
                << c.name << i;
        const int before = g.currency->coinsValue;
        ASSERT_TRUE(g.Click("ButtonGet")) << c.name;
        EXPECT_EQ(static_cast<int>(g.currency->coinsValue),
                  before + bonus->rewardCoinsValue[static_cast<std::size_t>(c.slot)])
            << c.name;
        EXPECT_EQ(DailyBonusManager::dailyBonusRewardIndex(),
                  c.storedIndex < 2147483647 ? c.storedIndex + 1 : c.slot + 1)
            << c.name;
        if (car > 0) {
            EXPECT_TRUE(g.shop->IsUnlocked(car)) << c.name;
            EXPECT_EQ(g.shop->IsSwitchedOn(car), !c.carOwnedAndOff) << c.name;
        }
        int owned = 0;
        for (int id = 1; id < g.shop->shopItemsCount; ++id)
            owned += g.shop->IsUnlocked(id) ? 1 : 0;
        EXPECT_EQ(owned, car > 0 ? 1 : 0) << c.name;
    }
}

}  // namespace
}  // namespace screenstest
