// The paths of the game's services, shared by the clients and the services server.
#pragma once

#include <string_view>

namespace engine::ServicePaths {

// GET with kSettingsVersionHeader: kSettingsVersion; answers a JSON array of settings entries.
inline constexpr std::string_view kSettings = "/api/config/brivoandroid";
inline constexpr std::string_view kSettingsVersionHeader = "H-Offer-version";
inline constexpr std::string_view kSettingsVersion = "1.0";
// GET; any answer without an error means connected.
inline constexpr std::string_view kInternetCheck = "/generate_204";
// POST JSON; see StatisticsClient.
inline constexpr std::string_view kStatisticsLogin = "/api/stats/login";
inline constexpr std::string_view kStatisticsUpdate = "/api/stats/update";
// GET kAds + "/<network>/<kind>?unit=<ad unit>" (network a, b or c; kind banner, interstitial or rewarded):
// 200 with one ad as a JSON object, 204 when the network has no ad to give (no fill), 4xx or 5xx with
// {"error": ...} otherwise. Network B sends its SDK key in kAdsSdkKeyHeader instead of a unit.
inline constexpr std::string_view kAds = "/api/ads";
inline constexpr std::string_view kAdsSdkKeyHeader = "X-Sdk-Key";

}  // namespace engine::ServicePaths
