// The car-skin shop on the real main scene: what a first launch shows, the trigger the result screen reads,
// the paid draw (its blinks, its sounds, the coins it takes, what a kill in the middle leaves), the page
// marker and the slider, the switches, the video for coins, and closing back to where the shop was opened.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cars/Car.h"
#include "cars/CarsCannon.h"
#include "platform/render/Sprite.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/GuiSwitch.h"
#include "presentation/ScaleAnim.h"
#include "screens/ShopTestKit.h"
#include "services/GameAds.h"
#include "services/PluginsBinding.h"

namespace screenstest {
namespace {

using Brivo::ShopManager;
using Brivo::ShopPage;

void UnlockAll(ShopManager* shop, int from, int to) {
    for (int id = from; id < to; ++id)
        shop->Unlock(id);
}

bool SwitchShown(ShopManager* shop, int id) {
    return shop->shopSwitches[static_cast<std::size_t>(id)]->gameObject()->activeSelf();
}

using ShopTest = ScreensTest;

TEST_F(ShopTest, FirstLaunchHasCarZeroOnAndEveryOtherCarBlackWithItsSwitchHidden) {
    Screens g;
    g.FinishLoad();
    ShopManager* shop = g.shop;
    ASSERT_EQ(shop->shopItemsCount, 24);
    EXPECT_TRUE(shop->IsUnlocked(0));
    EXPECT_TRUE(shop->IsSwitchedOn(0));
    EXPECT_TRUE(SwitchShown(shop, 0));
    EXPECT_EQ(shop->sliderImages[0]->color, engine::Color::white());
    for (int id = 1; id < shop->shopItemsCount; ++id) {
        EXPECT_FALSE(shop->IsUnlocked(id)) << id;
        EXPECT_FALSE(SwitchShown(shop, id)) << id;
        EXPECT_EQ(shop->sliderImages[static_cast<std::size_t>(id)]->color, engine::Color::black()) << id;
        EXPECT_EQ(shop->sliderImageeSelections[static_cast<std::size_t>(id)]->color,
                  shop->disabledFieldColor);
    }
    ASSERT_EQ(shop->shopButtonTexts.size(), 1u);
    EXPECT_EQ(shop->shopButtonTexts[0]->text, "1/24");
    EXPECT_EQ(shop->GetCoinValueTriggerToOpenShop(), shop->carsPrices[1]);
    // Every car's picture is taken from its body on the car template.
    for (int id = 0; id < shop->shopItemsCount; ++id) {
        const auto sprite = shop->GetItemSprite(id);
        ASSERT_NE(sprite, nullptr) << id;
        ASSERT_NE(sprite->model, nullptr) << id;
        EXPECT_GE(sprite->model->parts.size(), 4u) << id;
        EXPECT_GT(sprite->model->boundsMax.x - sprite->model->boundsMin.x, 3.0f) << id;
    }
    EXPECT_EQ(shop->GetItemSprite(24), nullptr);
    EXPECT_EQ(shop->UnlockedNewItem(), -1);
    for (const Brivo::Car* car : Brivo::CarsCannon::Instance()->carsBufor)
        EXPECT_EQ(car->carID, 0);
}

TEST_F(ShopTest, TriggerIsThePriceOfTheLowestLockedCarOrTheLargestIntWhenThereIsNone) {
    struct Case {
        const char* name;
        int unlockedUpTo;    // cars 1 .. unlockedUpTo - 1 are unlocked
        int freeCar;         // this car's price is set to 0 (-1: none)
        bool lowestIsPrice;  // the answer is the price of car unlockedUpTo
    };
    for (const Case c :
         {Case{"fresh install", 1, -1, true}, Case{"commons owned", 12, -1, true},
          Case{"every car owned", 24, -1, false}, Case{"lowest locked is free", 5, 5, false}}) {
        flowtest::ResetProcessState();
        Screens g;
        g.FinishLoad();
        if (c.freeCar >= 0)
            g.shop->carsPrices[static_cast<std::size_t>(c.freeCar)] = 0;
        UnlockAll(g.shop, 1, c.unlockedUpTo);
        const int expected =
            c.lowestIsPrice ? g.shop->carsPrices[static_cast<std::size_t>(c.unlockedUpTo)] : 2147483647;
        EXPECT_EQ(g.shop->GetCoinValueTriggerToOpenShop(), expected) << c.name;
        EXPECT_GT(expected, 0) << c.name;
    }
}

TEST_F(ShopTest, DrawAmongFiveLockedCarsBlinksWithoutRepeatsAndUnlocksTheLastLitCar) {
    Screens g;
    g.FinishLoad();
    UnlockAll(g.shop, 1, 7);  // cars 7 to 11 of the common page stay locked
    g.OpenShop();
    const int price = g.shop->pageUnlockRandomPrice[0];
    g.SetCoins(price + 40);
    g.sounds.clear();
    ASSERT_TRUE(g.Click("ButtonBuyRandom"));
    EXPECT_TRUE(g.shop->lotteryRunning());
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 40);

    // Nothing else is taken while the draw runs: no second draw, no switch, no leaving.
    g.shop->ButtonBuyRandom();
    g.shop->Button_ItemOnSlider(0);
    g.shop->ButtonSliderBack();
    g.e.input().BackKey();
    g.StepSeconds(0.5);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::shop));
    EXPECT_TRUE(g.shop->IsSwitchedOn(0));
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 40);
    g.StepSeconds(8);
    EXPECT_FALSE(g.shop->lotteryRunning());

    const std::vector<int>& lit = g.shop->lastLotteryValues();
    ASSERT_GE(lit.size(), 20u);
    ASSERT_LE(lit.size(), 29u);
    for (std::size_t i = 0; i < lit.size(); ++i) {
        EXPECT_GE(lit[i], 7);
        EXPECT_LE(lit[i], 11);
        if (i > 0) {
            EXPECT_NE(lit[i], lit[i - 1]) << "blink " << i;
        }
    }
    std::vector<int> unlocked;
    for (int id = 7; id < 12; ++id)
        if (g.shop->IsUnlocked(id))
            unlocked.push_back(id);
    ASSERT_EQ(unlocked, std::vector<int>{lit.back()});
    EXPECT_TRUE(g.shop->IsSwitchedOn(lit.back()));
    EXPECT_TRUE(SwitchShown(g.shop, lit.back()));

    // One blink sound per lit field, pitch rising by 0.05 from 1, then the three final blinks, asked at pitch
    // 6 and played at the highest pitch a source takes.
    std::vector<Sound> blinks;
    for (const Sound& s : g.sounds)
        if (s.clip == "lotteryBlink")
            blinks.push_back(s);
    ASSERT_EQ(blinks.size(), lit.size() + 3);
    for (std::size_t i = 0; i < lit.size(); ++i)
        EXPECT_NEAR(blinks[i].pitch, 1.0f + 0.05f * static_cast<float>(i), 1e-4f) << i;
    for (std::size_t i = lit.size(); i < blinks.size(); ++i)
        EXPECT_FLOAT_EQ(blinks[i].pitch, engine::AudioSystem::kMaxPitch);
    // Spent once, and the spend is in the store.
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 40);
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("coinsValue"), 40);
    EXPECT_FALSE(engine::ObscuredPrefs::HasKey(ShopManager::kPendingUnlockKey));
}

TEST_F(ShopTest, DrawOnAPageWithOneLockedCarOnlyBlinksThreeTimes) {
    Screens g;
    g.FinishLoad();
    g.shop->Unlock(20);  // the legendary page keeps car 21 locked
    g.OpenShop();
    g.GoToPage(2);
    ASSERT_EQ(g.shop->currentShopPage, ShopPage::LEGENDARY);
    g.SetCoins(g.shop->pageUnlockRandomPrice[2]);
    g.sounds.clear();
    ASSERT_TRUE(g.Click("ButtonBuyRandom"));
    g.StepSeconds(1.0);
    EXPECT_FALSE(g.shop->lotteryRunning());
    EXPECT_EQ(g.Count("lotteryBlink"), 3);
    for (const Sound& s : g.sounds)
        if (s.clip == "lotteryBlink") {
            EXPECT_FLOAT_EQ(s.pitch, engine::AudioSystem::kMaxPitch);
        }
    EXPECT_TRUE(g.shop->IsUnlocked(21));
    EXPECT_TRUE(g.shop->IsSwitchedOn(21));
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 0);
    // Nothing is left to draw: the unlock button goes.
    EXPECT_FALSE(g.shop->unlockRandomButtonObject->activeSelf());
}

TEST_F(ShopTest, ButtonStateFollowsWhetherThePriceIsAffordable) {
    Screens g;
    g.FinishLoad();
    g.OpenShop();
    const int price = g.shop->pageUnlockRandomPrice[0];
    struct Case {
        int coins;
        bool affordable;
    };
    for (const Case c : {Case{price - 1, false}, Case{price, true}, Case{0, false}}) {
        g.SetCoins(c.coins);
        g.StepSeconds(0.1);
        ShopManager* shop = g.shop;
        EXPECT_EQ(shop->affordable(), c.affordable) << c.coins;
        EXPECT_EQ(shop->buyRandomButton->interactable, c.affordable) << c.coins;
        EXPECT_EQ(shop->pageUnlockRandomButtonTxt->enabled(), c.affordable) << c.coins;
        EXPECT_EQ(shop->pageUnlockRandomButtonLabelTxt->enabled(), c.affordable) << c.coins;
        EXPECT_FLOAT_EQ(shop->pageUnlockRandomCoinImage->color.a, c.affordable ? 1.0f : 0.4f) << c.coins;
        EXPECT_EQ(shop->buyRandomButtonShine->activeSelf(), c.affordable) << c.coins;
        EXPECT_EQ(shop->videoForCoinsButtonShine->activeSelf(), !c.affordable) << c.coins;
        EXPECT_EQ(shop->buyRandomButtonScaleAnim->enabled(), c.affordable) << c.coins;
        if (!c.affordable) {
            EXPECT_EQ(shop->buyRandomButton->transform()->localScale(), shop->buyRandomButtonScaleAnim->s1);
        }
    }
    // An unaffordable click takes nothing.
    g.SetCoins(price - 1);
    g.shop->ButtonBuyRandom();
    EXPECT_FALSE(g.shop->lotteryRunning());
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), price - 1);
}

TEST_F(ShopTest, PagesShowTheirNameMultiplierAndPriceAndSpecialHasNoDraw) {
    Screens g;
    g.FinishLoad();
    g.OpenShop();
    g.SetCoins(100000);
    struct Case {
        ShopPage page;
        const char* label;
        bool drawShown;
    };
    for (const Case c :
         {Case{ShopPage::RARE, "RARE", true}, Case{ShopPage::SPECIAL, "SPECIAL", false},
          Case{ShopPage::LEGENDARY, "LEGENDARY", true}, Case{ShopPage::COMMON, "COMMON", true}}) {
        g.GoToPage(static_cast<int>(c.page));
        const int p = static_cast<int>(c.page);
        EXPECT_EQ(g.shop->pageLabelTxt->text, c.label);
        EXPECT_EQ(g.shop->pageMultiplierTxt->text,
                  "MULTIPLIER X" + std::to_string(g.shop->pageMultiplier[static_cast<std::size_t>(p)]));
        EXPECT_EQ(g.shop->pageUnlockRandomButtonTxt->text,
                  std::to_string(g.shop->pageUnlockRandomPrice[static_cast<std::size_t>(p)]));
        EXPECT_EQ(g.shop->unlockRandomButtonObject->activeSelf(), c.drawShown) << c.label;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g.shop->pageIndicators[static_cast<std::size_t>(i)]->activeSelf(), i == p) << c.label;
        EXPECT_NEAR(g.shop->sliderTrans->localPosition().x,
                    g.shop->sliderTransPoss[static_cast<std::size_t>(p)].x, 1.0f);
    }
    // Even with every special car still locked, the special page takes no coins.
    g.GoToPage(3);
    g.shop->ButtonBuyRandom();
    EXPECT_FALSE(g.shop->lotteryRunning());
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 100000);
}

TEST_F(ShopTest, ReleaseBetweenPagesTakesTheNearestPageAndGlidesThereAtRateEight) {
    Screens g;
    g.FinishLoad();
    g.OpenShop();
    // Each drag starts on the page the one before left; a page is a factor of 1/3 and 1080 pixels away.
    struct Case {
        float dx;  // screen pixels; the test screen is the reference size, one pixel a canvas unit
        int page;
    };
    for (const Case c : {Case{-600, 1}, Case{-300, 1}, Case{700, 0}, Case{-200, 0}}) {
        g.Drag(c.dx);
        // The release frame took the page and started the glide from where the finger let go.
        EXPECT_EQ(static_cast<int>(g.shop->currentShopPage), c.page) << c.dx;
        const float target = static_cast<float>(c.page) / 3.0f;
        const float before = g.shop->currentLerpFactor;
        g.Step();
        const float expected = before + (target - before) * 8.0f / 60.0f;
        EXPECT_NEAR(g.shop->currentLerpFactor, expected, 1e-4f) << c.dx;
        g.StepSeconds(1.5);
        EXPECT_NEAR(g.shop->currentLerpFactor, target, 1e-3f) << c.dx;
        EXPECT_NEAR(g.shop->sliderTrans->localPosition().x, -1080.0f * static_cast<float>(c.page), 2.0f);
    }
}

TEST_F(ShopTest, SwitchesToggleUnlockedCarsOnlyAndTheLastCarOnStaysOnInTheStore) {
    Screens g;
    g.FinishLoad();
    g.shop->Unlock(3);
    engine::ObscuredPrefs::SetInt("sis3", 0);
    g.shop->shopSwitches[3]->Disable(true);
    g.OpenShop();

    // A locked car's item does nothing.
    ASSERT_TRUE(g.Click("Button_ItemOnSlider:5"));
    EXPECT_FALSE(SwitchShown(g.shop, 5));
    EXPECT_FALSE(engine::ObscuredPrefs::HasKey("sis5"));

    // Switching off the only car that is on is undone 0.2 s later, and the store keeps it on.
    ASSERT_TRUE(g.Click("Button_ItemOnSlider:0"));
    EXPECT_FALSE(g.shop->IsSwitchedOn(0));
    g.StepSeconds(0.1);
    EXPECT_FALSE(g.shop->IsSwitchedOn(0));
    g.StepSeconds(0.2);
    EXPECT_TRUE(g.shop->IsSwitchedOn(0));
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("sis0"), 1);

    // With another car on, car 0 goes off and stays off.
    ASSERT_TRUE(g.Click("Button_ItemOnSlider:3"));
    ASSERT_TRUE(g.Click("Button_ItemOnSlider:0"));
    g.StepSeconds(0.5);
    EXPECT_TRUE(g.shop->IsSwitchedOn(3));
    EXPECT_FALSE(g.shop->IsSwitchedOn(0));
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("sis3"), 1);
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("sis0"), 0);

    // A drag that starts on an item is a slide, not a tap.
    const engine::Vector2 at = [&] {
        engine::Vector2 p;
        engine::UiEventSystem::ScreenPointOfButton(
            engine::UiEventSystem::FindActiveButton("Button_ItemOnSlider:3"), p);
        return p;
    }();
    g.e.input().PointerDown(at);
    g.Step();
    for (int i = 1; i <= 4; ++i) {
        g.e.input().PointerMove({at.x - 10.0f * static_cast<float>(i), at.y});
        g.Step();
    }
    g.e.input().PointerUp({at.x - 40, at.y});
    g.Step();
    EXPECT_TRUE(g.shop->IsSwitchedOn(3));

    // The queue takes the new choice when the shop closes.
    ASSERT_TRUE(g.Click("ButtonSliderBack"));
    for (const Brivo::Car* car : Brivo::CarsCannon::Instance()->carsBufor)
        EXPECT_EQ(car->carID, 3);
}

TEST_F(ShopTest, ClosingByButtonOrBackKeyReturnsToTheBoardTheShopWasOpenedFrom) {
    for (const bool byKey : {false, true}) {
        flowtest::ResetProcessState();
        Screens g;
        g.FinishLoad();
        g.OpenShop();
        EXPECT_EQ(g.shop->boardToBack, Board::mainMenu);
        EXPECT_TRUE(g.shop->enabled());
        if (byKey) {
            g.e.input().BackKey();
            g.Step();
        } else {
            ASSERT_TRUE(g.Click("ButtonSliderBack"));
        }
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::mainMenu)) << byKey;
        EXPECT_FALSE(g.shop->enabled()) << byKey;
        // Showing the shop over itself keeps the way back.
        g.shop->Show();
        g.shop->Show();
        EXPECT_EQ(g.shop->boardToBack, Board::mainMenu);
    }
}

TEST_F(ShopTest, VideoForCoinsPaysThreeHundredOnceOrReturnsToTheShop) {
    Screens g;
    g.FinishLoad();
    g.OpenShop();
    g.SetCoins(50);
    Brivo::GameAds* ads = Brivo::GameAds::Instance();
    ASSERT_NE(ads, nullptr);
    // With no video ready the button takes no clicks.
    g.Step();
    EXPECT_FALSE(g.shop->videoForCoinsButton->interactable);
    ads->_rewardLoadedAdmob = true;
    g.Step();
    EXPECT_TRUE(g.shop->videoForCoinsButton->interactable);

    ASSERT_TRUE(g.Click("ButtonWatchAd"));
    EXPECT_EQ(Brivo::PluginsBinding::Instance()->bonusType, Brivo::PluginsBinding::BonusType::addCoins);
    Brivo::GameAds::OnWatchVideoGiftEvent.Invoke();
    Brivo::GameAds::OnWatchVideoGiftEvent.Invoke();  // a second report pays nothing more
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 350);
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("coinsValue"), 350);

    // Closed without the reward: the balance stays and the shop shows again.
    ASSERT_TRUE(g.Click("ButtonWatchAd"));
    g.shop->blockShopButtons = true;
    Brivo::GameAds::OnWatchVideoGiftCloseEvent.Invoke();
    EXPECT_FALSE(g.shop->blockShopButtons);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::shop));
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 350);

    // A waiting screen over the shop that times out hands the shop its failure.
    Brivo::PluginsBinding::Instance()->ShowWaitingScreen();
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::waitForPM));
    g.StepSeconds(10.2);
    EXPECT_TRUE(g.boards->CurrentBoardIs(Board::shop));
    EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 350);
}

// A kill during the lottery, after the coins were taken: the next start hands over the car drawn.
TEST_F(ShopTest, KillDuringALotteryKeepsTheCarThatThePaidCoinsDrew) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brivo_shop_kill_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "brivo.db").string();
    engine::Store store;
    ASSERT_TRUE(store.Open(path));
    engine::Store::SetCurrent(&store);
    int drawn = -1;
    {
        Screens g;
        g.FinishLoad();
        g.OpenShop();
        g.SetCoins(g.shop->pageUnlockRandomPrice[0]);
        ASSERT_TRUE(g.Click("ButtonBuyRandom"));
        g.StepSeconds(0.4);
        ASSERT_TRUE(g.shop->lotteryRunning());
        drawn = g.shop->lastLotteryValues().back();
        store.Close();  // unsaved writes are lost, as in a crash
    }
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(engine::ObscuredPrefs::GetInt("coinsValue", -1), 0);
    EXPECT_EQ(engine::ObscuredPrefs::GetInt(ShopManager::kPendingUnlockKey, -1), drawn);
    {
        Screens g;
        g.FinishLoad();
        EXPECT_TRUE(g.shop->IsUnlocked(drawn));
        EXPECT_TRUE(g.shop->IsSwitchedOn(drawn));
        EXPECT_FALSE(engine::ObscuredPrefs::HasKey(ShopManager::kPendingUnlockKey));
        EXPECT_EQ(static_cast<int>(g.currency->coinsValue), 0);
    }
    engine::Store::SetCurrent(nullptr);
    store.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace screenstest
