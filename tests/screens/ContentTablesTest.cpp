// The designer's shop and daily-bonus tables: the shipped file gives usable ones that agree with the cars,
// and a broken table is reported and replaced rather than breaking the shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/CarContent.h"
#include "content/DailyBonusContent.h"
#include "content/ShopContent.h"
#include "platform/EngineTestKit.h"
#include "platform/core/Tuning.h"

namespace {

// Tuning is process-wide, so the destructor clears it and a table loaded by one test can't reach
// the next. The car count bounds both loaders: a page or reward naming a car beyond it has to be
// refused.
class ContentTablesTest : public testing::Test {
  protected:
    ~ContentTablesTest() override { engine::Tuning::Clear(); }
    engine::test::ErrorCapture errors;
    const int cars = static_cast<int>(content::CarSkinCount());
};

TEST_F(ContentTablesTest, ShippedTablesCoverEveryCarAndShowEachPagesRealMultiplier) {
    std::string error;
    // A failed load ends the test here, since the loaders would otherwise fall back to the
    // built-in tables and the shipped file would go unchecked.
    ASSERT_TRUE(engine::Tuning::Load(std::string(BRIVO_SOURCE_DIR) + "/assets/tuning.json", error)) << error;
    ASSERT_GE(cars, 24);
    const content::ShopTable shop = content::LoadShopTable(cars);
    ASSERT_EQ(shop.pageMinID.size(), 4u);
    EXPECT_EQ(shop.carsPrices[0], 0);
    for (std::size_t p = 0; p < 4; ++p) {
        EXPECT_LT(shop.pageMinID[p], shop.pageMaxID[p]) << "page " << p << " is empty";
        // Page ranges are half-open: a page with min 0 and max 12 holds cars 0 to 11, and the next
        // may start at 12.
        for (int id = shop.pageMinID[p]; id < shop.pageMaxID[p]; ++id) {
            EXPECT_EQ(content::CarSkinAt(static_cast<std::size_t>(id)).coinMultiplier, shop.pageMultiplier[p])
                << "car " << id;
            // Car 0 is free, so its price is not compared with what its page charges.
            if (id > 0) {
                EXPECT_EQ(shop.carsPrices[static_cast<std::size_t>(id)], shop.pageUnlockRandomPrice[p]) << id;
            }
        }
    }
    // Every page but SPECIAL sells its cars.
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_GT(shop.pageUnlockRandomPrice[p], 0) << p;

    const content::DailyBonusTable bonus = content::LoadDailyBonusTable(cars);
    ASSERT_FALSE(bonus.rewardCoins.empty());
    // The special cars, which no draw gives, come from the daily bonus.
    for (int id = shop.pageMinID[3]; id < shop.pageMaxID[3]; ++id)
        EXPECT_NE(std::find(bonus.rewardCar.begin(), bonus.rewardCar.end(), id), bonus.rewardCar.end()) << id;
    // The message is built only on failure, when there is at least one line, so front() never
    // reads an empty list.
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

TEST_F(ContentTablesTest, BrokenTablesAreReportedAndTheBuiltInOnesHold) {
    struct Case {
        const char* json;
        const char* reported;
    };
    for (const Case c : {
             // Here the third page starts at 3 although the second runs to 20, so the two overlap.
             // The last case has lists of equal length but names car 99, and is still reported
             // with the "equal length" text.
             Case{R"({"shop": {"pageMinID": [0, 5, 3, 22], "pageMaxID": [5, 20, 22, 24]}})",
                  "pages must cover"},
             Case{R"({"shop": {"pageMinID": [0, 12, 20], "pageMaxID": [12, 20, 24]}})", "pages must cover"},
             Case{R"({"shop": {"pageMaxID": [12, 20, 22, 99]}})", "pages must cover"},
             Case{R"({"shop": {"pageUnlockRandomPrice": [1, 2]}})", "one value per page"},
             Case{R"({"dailyBonus": {"rewardCoins": [10, 20], "rewardCar": [0]}})", "equal length"},
             Case{R"({"dailyBonus": {"rewardCoins": [10], "rewardCar": [99]}})", "equal length"},
         }) {
        // Several cases expect the same text, so a line left from the previous case would let the
        // next one pass unreported.
        errors.lines.clear();
        std::string error;
        // Loading succeeds because the JSON itself is well formed; the faults come to light only
        // in the two table loaders below.
        ASSERT_TRUE(engine::Tuning::LoadText(c.json, "t.json", error)) << error;
        const content::ShopTable shop = content::LoadShopTable(cars);
        const content::DailyBonusTable bonus = content::LoadDailyBonusTable(cars);
        EXPECT_TRUE(errors.Saw(c.reported)) << c.json;
        EXPECT_EQ(shop.pageMinID.front(), 0) << c.json;
        EXPECT_EQ(shop.pageMaxID.back(), cars) << c.json;
        EXPECT_EQ(shop.pageUnlockRandomPrice.size(), 4u) << c.json;
        EXPECT_EQ(bonus.rewardCoins.size(), bonus.rewardCar.size()) << c.json;
        for (int car : bonus.rewardCar)
            EXPECT_LT(car, cars) << c.json;
    }
}

}  // namespace
