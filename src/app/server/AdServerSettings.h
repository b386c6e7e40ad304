// What the services server's stand-in ad networks do, network by network: how often a request gets an ad
// (fill), how long an answer takes (latency), whether every answer is an error (broken), how long the ads
// last, how late a network's reports of a shown ad reach the game, and network B's verdict on a watched
// rewarded video. Read from a JSON object (comments allowed; assets/ads.json documents every key):
//   {"A": {"fill": 100, "latency": 0.05, ...}, "B": {...}, "C": {...}}
// A network left out keeps the defaults below; an unknown key or a value out of range is an error.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace app {

struct AdNetworkSettings {
    // Percent of requests that get an ad, 0 to 100.
    int fill = 100;
    // Seconds before each answer, 0 to 30.
    double latency = 0.05;
    // Every request answers 500.
    bool broken = false;
    // How long a shown ad lasts, 1 to 120 seconds.
    double interstitialSeconds = 3;
    double rewardedSeconds = 5;
    // Seconds between the viewer's acts (completion, close) and the network's reports of them, 0 to 60.
    double reportDelay = 0;
    // Network B's answer to a watched rewarded video: "approved", "rejected" or "timeout".
    std::string rewardVerdict = "approved";

    bool operator==(const AdNetworkSettings&) const = default;
};

struct AdServerSettings {
    // A, B, C.
    std::array<AdNetworkSettings, 3> networks{};

    static bool Parse(std::string_view text, AdServerSettings& settings, std::string& error);
    static bool Load(const std::string& path, AdServerSettings& settings, std::string& error);
};

}  // namespace app
