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

}  // namespace engine::ServicePaths
