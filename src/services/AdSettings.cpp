/*
 * Parses comma-separated settings text into integers and level bands, then picks a level's
 * interstitial chance from them. Parts that don't parse are dropped rather than reported, so
 * callers see only the numbers that remain.
 */
#include "services/AdSettings.h"

#include <charconv>
#include <system_error>

#include "platform/store/Prefs.h"

namespace Brivo::AdSettings {
namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    // Text of nothing but spaces ends here, since substr at npos would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool ReadInteger(std::string_view part, int& value) {
    part = Trimmed(part);
    // from_chars takes a minus but no plus, so the plus is removed by hand; "+-5" must then be
    // refused or it would read as -5.
    if (part.starts_with('+')) {
        part.remove_prefix(1);
        if (part.starts_with('-'))
            return false;
    }
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, value);
    return !part.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

std::vector<int> ReadIntegers(std::string_view text) {
    std::vector<int> values;
    while (true) {
        const auto comma = text.find(',');
        int value = 0;
        if (ReadInteger(text.substr(0, comma), value))
            values.push_back(value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return values;
}

Band ReadBand(std::string_view text) {
    const std::vector<int> values = ReadIntegers(text);
    if (values.size() < 2)
        return {};
    return {true, values[0], values[1]};
}

int InterstitialChance(int level) {
    using engine::Prefs;
    // The low band is tested first and wins an overlap: with low "0,5" and medium "3,8", level 4
    // is low, 5 medium, 8 high.
    if (ReadBand(Prefs::GetString("ShowAdsLow_String")).Contains(level))
        return Prefs::GetInt("ShowAdsLow_Int");
    if (ReadBand(Prefs::GetString("ShowAdsMedium_String")).Contains(level))
        return Prefs::GetInt("ShowAdsMedium_Int");
    return Prefs::GetInt("ShowAdsHigh_Int");
}

}  // namespace Brivo::AdSettings
