/*
 * Reads the ad networks' settings from JSON, strictly: the first unknown name or bad value stops
 * the reading with a message that says where it is. Load passes a file's text to Parse, which
 * hands each network's object to ReadNetwork, and that checks ranges through ReadNumber. The
 * caller's settings change only when the whole text is good.
 */
#include "app/server/AdServerSettings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>

#include "platform/net/TextChecks.h"

namespace app {
namespace {

using Json = nlohmann::json;

// The order matches AdServerSettings::networks: a name's place here is its index there.
constexpr std::array<const char*, 3> kNetworkNames{"A", "B", "C"};

bool ReadNumber(const Json& value, double low, double high, double& out) {
    if (!value.is_number())
        return false;
    const double number = value.get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // `out` is left alone on failure.
    if (!(number >= low && number <= high))
        return false;
    out = number;
    return true;
}

bool ReadNetwork(const std::string& network, const Json& object, AdNetworkSettings& settings,
                 std::string& error) {
    if (!object.is_object()) {
        error = network + " must be an object";
        return false;
    }
    for (const auto& [key, value] : object.items()) {
        const std::string where = network + "." + key;
        double number = 0;
        if (key == "fill") {
            // The integer test comes on top of the range: 50 passes, while 50.5 and even 50.0 are
            // refused because JSON numbers with a fraction part are stored as floating point.
            if (!value.is_number_integer() || !ReadNumber(value, 0, 100, number)) {
                error = where + " must be a whole number from 0 to 100";
                return false;
            }
            settings.fill = static_cast<int>(number);
        } else if (key == "latency") {
            if (!ReadNumber(value, 0, 30, settings.latency)) {
                error = where + " must be a number of seconds from 0 to 30";
                return false;
            }
        } else if (key == "broken") {
            if (!value.is_boolean()) {
                error = where + " must be true or false";
                return false;
            }
            settings.broken = value.get<bool>();
        } else if (key == "interstitialSeconds" || key == "rewardedSeconds") {
            // Both lengths share one range, so the key only chooses which field is written.
            if (!ReadNumber(
                    value, 1, 120,
                    key == "interstitialSeconds" ? settings.interstitialSeconds : settings.rewardedSeconds)) {
                error = where + " must be a number of seconds from 1 to 120";
                return false;
            }
        } else if (key == "reportDelay") {
            if (!ReadNumber(value, 0, 60, settings.reportDelay)) {
                error = where + " must be a number of seconds from 0 to 60";
                return false;
            }
        } else if (key == "rewardVerdict") {
            // A value that is not a string falls into the same refusal as an unknown word, instead
            // of making get throw.
            const std::string verdict = value.is_string() ? value.get<std::string>() : "";
            if (verdict != "approved" && verdict != "rejected" && verdict != "timeout") {
                error = where + " must be \"approved\", \"rejected\" or \"timeout\"";
                return false;
            }
            settings.rewardVerdict = verdict;
        } else {
            error = "unknown key '" + where + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

bool AdServerSettings::Parse(std::string_view text, AdServerSettings& settings, std::string& error) {
    Json root;
    try {
        // The last two arguments turn on exceptions, which the catch below needs, and the skipping
        // of comments.
        root = Json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const Json::parse_error& e) {
        error = "not JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    }
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    AdServerSettings parsed;
    for (const auto& [name, value] : root.items()) {
        // The array's size stands for "not found". Names are case-sensitive, so "a" is unknown.
        std::size_t index = kNetworkNames.size();
        for (std::size_t i = 0; i < kNetworkNames.size(); ++i) {
            if (name == kNetworkNames[i])
                index = i;
        }
        if (index == kNetworkNames.size()) {
            error = "unknown network '" + name + "' (A, B or C)";
            return false;
        }
        if (!ReadNetwork(name, value, parsed.networks[index], error))
            return false;
    }
    // Parsing went into a fresh object, so keys left out have their defaults rather than whatever
    // the caller's settings held before.
    settings = std::move(parsed);
    return true;
}

bool AdServerSettings::Load(const std::string& path, AdServerSettings& settings, std::string& error) {
    return engine::LoadSettingsFile(
        path, [&settings](std::string_view text, std::string& why) { return Parse(text, settings, why); },
        error);
}

}  // namespace app
