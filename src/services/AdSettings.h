// Readers of the ad settings' text forms, as the mediation reads them from the preferences store:
// rotations ("3,1") and level bands ("0,2"), and the interstitial chance that the bands give a level.
//
// A part of a text is an integer when, without surrounding spaces, it is an optional sign and decimal
// digits within 32 bits; every other part ("", "x", "1.5", "99999999999") is skipped, so "3,,x,1" reads as
// 3, 1. A band is the first two integers of its text, a <= level < b; a band text with fewer than two
// integers never matches.
#pragma once

#include <string_view>
#include <vector>

namespace Brivo::AdSettings {

std::vector<int> ReadIntegers(std::string_view text);

struct Band {
    bool valid = false;
    int from = 0;  // first level in the band
    int to = 0;    // first level past it

    bool Contains(int level) const { return valid && from <= level && level < to; }
};
Band ReadBand(std::string_view text);

// The frequency rule's chance in percent for level number `level` (1 for the first level):
// "ShowAdsLow_Int" inside "ShowAdsLow_String", else "ShowAdsMedium_Int" inside "ShowAdsMedium_String", else
// "ShowAdsHigh_Int".
int InterstitialChance(int level);

}  // namespace Brivo::AdSettings
