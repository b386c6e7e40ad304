// How the mediation reads the rotation and band texts of its settings, and the chance the bands give.
#include <gtest/gtest.h>

#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "services/AdSettings.h"

namespace {

using namespace Brivo::AdSettings;

// The text is split at commas and each part is judged alone: blanks around it are allowed, but the
// rest must be one signed decimal number that fits in 32 bits. A part that fails is skipped and
// reading goes on, so "3,,x,1" gives 3 and 1, and 99999999999 drops out while the 1 after it
// stays.
TEST(AdSettings, IntegersAreTheDecimalPartsOfTheTextInOrder) {
    struct Case {
        const char* text;
        std::vector<int> integers;
    };
    for (const Case& c : std::vector<Case>{
             {"3,1", {3, 1}},
             {"2", {2}},
             {" 2 , 1 ", {2, 1}},
             {"-1,+4", {-1, 4}},
             {"3,,x,1", {3, 1}},
             {"1.5,2", {2}},
             {"0x3,3", {3}},
             {"99999999999,1", {1}},
             {"2147483647,-2147483648", {2147483647, -2147483648}},
             {"+-1,--1,1-", {}},
             {"", {}},
             {",", {}},
         }) {
        EXPECT_EQ(ReadIntegers(c.text), c.integers) << "'" << c.text << "'";
    }
}

// A band is half open and takes the first two integers that can be read. "1,x,3" is the band from
// 1 to 3 because the x is skipped, and the 100 in "1,3,100" is ignored. With one number, or with
// the larger one first, no level is inside.
TEST(AdSettings, BandsHoldFromTheirFirstNumberUpToBeforeTheSecond) {
    struct Case {
        const char* text;
        int level;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{
             {"0,2", 1, true},
             {"0,2", 2, false},
             {"2,10", 2, true},
             {"2,10", 9, true},
             {"2,10", 10, false},
             {"5", 5, false},
             {"", 0, false},
             {"x,3", 1, false},
             {"1,x,3", 2, true},
             {"1,3,100", 50, false},
             {"3,1", 2, false},
         }) {
        EXPECT_EQ(ReadBand(c.text).Contains(c.level), c.inside) << "'" << c.text << "' at " << c.level;
    }
}

TEST(AdSettings, TheFirstRunBandsGiveEightyThenNinetyThenAlways) {
    engine::Store::CurrentOrFallback().DeleteAll();
    engine::Prefs::SetString("ShowAdsLow_String", "0,2");
    engine::Prefs::SetInt("ShowAdsLow_Int", 80);
    engine::Prefs::SetString("ShowAdsMedium_String", "2,10");
    engine::Prefs::SetInt("ShowAdsMedium_Int", 90);
    engine::Prefs::SetInt("ShowAdsHigh_Int", 100);
    for (const auto& [level, chance] :
         std::vector<std::pair<int, int>>{{1, 80}, {2, 90}, {9, 90}, {10, 100}, {50, 100}})
        EXPECT_EQ(InterstitialChance(level), chance) << level;
    // A band that reads as fewer than two numbers never matches: the next one decides.
    engine::Prefs::SetString("ShowAdsLow_String", "garbage");
    // Level 1 now fails the unreadable low band and also the medium band, which begins at 2, so it
    // ends at the high chance of 100.
    EXPECT_EQ(InterstitialChance(1), 100);
    engine::Store::CurrentOrFallback().DeleteAll();
}

}  // namespace
