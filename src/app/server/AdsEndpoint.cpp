/*
 * Answers ad requests over HTTP for three simulated networks, each behaving as its settings say. A
 * request passes through the network's delay, its broken switch, the check of its key or unit and
 * the fill draw, and only then gets a serial number and a JSON ad. Handlers may run on several
 * threads at once, so the random generator and the serial counter are used under one mutex, while
 * the settings are only read.
 */
#include "app/server/AdsEndpoint.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/ServicePaths.h"
#include "platform/net/TextChecks.h"

namespace app {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxUnitLength = 128;

// Made-up advertisers, one picked per ad.
constexpr std::array<const char*, 8> kTitles{
    "Bubble Harbour",  "Tiny Tractor Farm", "Castle Stack", "Moon Bakery",
    "Pocket Aquarium", "Rally Ducks",       "Sky Gardener", "Lantern Quest",
};
constexpr std::array<const char*, 8> kColors{
    "#4DB6AC", "#F06292", "#7986CB", "#FFB74D", "#81C784", "#BA68C8", "#4FC3F7", "#E57373",
};

bool IsUnit(std::string_view text) {
    return engine::IsWordText(text, kMaxUnitLength, "-.:/");
}

void Refuse(httplib::Response& response, int status, const std::string& error) {
    response.status = status;
    response.set_content(Json{{"error", error}}.dump(), "application/json");
}

}  // namespace

AdsEndpoint::AdsEndpoint(AdServerSettings settings, std::function<bool(double)> wait)
    : settings_(std::move(settings)), wait_(std::move(wait)), random_(std::random_device{}()) {}

bool AdsEndpoint::Fills(int fill) {
    if (fill >= 100)
        return true;
    if (fill <= 0)
        return false;
    std::lock_guard lock(mutex_);
    // The remainder runs from 0 to 99, so a fill of 30 accepts 0 to 29, about 30 requests in 100.
    return static_cast<int>(random_() % 100) < fill;
}

void AdsEndpoint::Register(httplib::Server& server) {
    const std::string pattern =
        std::string(engine::ServicePaths::kAds) + R"(/([abc])/(banner|interstitial|rewarded))";
    // The handler keeps `this`, so the endpoint must outlive the server's use of it.
    server.Get(pattern, [this](const httplib::Request& request, httplib::Response& response) {
        const std::string network = request.matches[1];
        const std::string kind = request.matches[2];
        // The pattern admits only a, b and c, which keeps the index within 0 to 2.
        const std::size_t index = static_cast<std::size_t>(network[0] - 'a');
        const AdNetworkSettings& settings = settings_.networks[index];
        // The delay comes first, so refusals and empty answers take as long as ads do. A false
        // result from the wait ends the request with 503.
        if (settings.latency > 0 && !wait_(settings.latency)) {
            Refuse(response, 503, "the ad server is stopping");
            return;
        }
        if (settings.broken) {
            Refuse(
                response, 500,
                "ad server error (network " + std::string(1, static_cast<char>('A' + index)) + " is broken)");
            return;
        }
        std::string unit;
        // Network b is identified by a key in a header and its unit is fixed; the other two must
        // name a unit in the query.
        if (network == "b") {
            if (!engine::IsSdkKey(
                    request.get_header_value(std::string(engine::ServicePaths::kAdsSdkKeyHeader)))) {
                Refuse(response, 401, "the SDK key is not valid");
                return;
            }
            unit = "default";
        } else {
            unit = request.get_param_value("unit");
            if (!IsUnit(unit)) {
                Refuse(response, 400, unit.empty() ? "no ad unit id" : "the ad unit id is not valid");
                return;
            }
        }
        // Drawn after the checks, so a bad key or unit is reported even when the fill is 0.
        if (!Fills(settings.fill)) {
            response.status = 204;
            return;
        }
        unsigned serial = 0;
        {
            std::lock_guard lock(mutex_);
            // Copied while locked, so two requests never share a number. Unfilled requests use
            // none up.
            serial = ++serial_;
        }
        const std::string name(1, static_cast<char>('A' + index));
        // The serial also picks the title and colour: 9 % 8 = 1 takes the second of each. A
        // banner's length is 0, as it has no setting for one.
        const Json ad{
            {"id", name + "-" + kind + "-" + std::to_string(serial)},
            {"network", name},
            {"kind", kind},
            {"unit", unit},
            {"title", kTitles[serial % kTitles.size()]},
            {"seconds", kind == "rewarded" ? settings.rewardedSeconds
                                           : (kind == "interstitial" ? settings.interstitialSeconds : 0.0)},
            {"reportDelay", settings.reportDelay},
            {"color", kColors[serial % kColors.size()]},
            {"verdict", settings.rewardVerdict},
        };
        response.set_content(ad.dump(), "application/json");
    });
}

}  // namespace app
