// Where the game's services are and what it tells them: the addresses of the settings endpoint, the internet
// check, the player-statistics service and the ad networks' server, the statistics title id, the application
// id, the maker's contact address and privacy page, and the network B SDK key. Read from a JSON configuration
// file (comments allowed; assets/config.json documents every key); the front end then points the addresses at
// a services server and installs the result as Current() before the game starts.
//
// The SDK key is a secret of the ad network: it is never written to a log or a trace, and no error message
// quotes it. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/HttpRequest.h"

namespace engine {

struct ServicesConfig {
    // Off: nothing is requested (offline, or no service could be reached at start).
    bool enabled = false;
    // How the addresses were found, for the trace: "embedded" (the game's own server), "url" (the
    // configuration or --services) or "offline".
    std::string source = "offline";

    // Base addresses (scheme, host, optional port and path prefix, no trailing '/').
    std::string settingsHost;
    std::string statisticsHost;
    // Where the stand-in ad networks load their ads (the services server's ad endpoints).
    std::string adServerHost;
    // A whole address; a plain GET to it that answers without an error means connected.
    std::string internetCheckAddress;

    std::string statisticsTitleId;
    std::string applicationId;
    std::string contactAddress;
    std::string privacyUrl;
    std::string networkBSdkKey;

    double connectTimeoutSeconds = HttpRequest::kConnectTimeoutSeconds;
    double totalTimeoutSeconds = HttpRequest::kTotalTimeoutSeconds;

    // The configuration file's text; unknown keys, wrong types and malformed values are errors (one line,
    // naming the key). Hosts are given without a trailing '/'.
    static bool Parse(std::string_view text, ServicesConfig& config, std::string& error);
    static bool Load(const std::string& path, ServicesConfig& config, std::string& error);

    // Points every address that is still empty at a services server at `base` ("http://127.0.0.1:8088").
    void FillEmptyAddresses(const std::string& base);
    // Points every address at a services server at `base`, replacing the configured ones.
    void UseServicesAt(const std::string& base);

    // A GET to `url` with this configuration's time-outs.
    HttpRequest Get(std::string url) const;

    // Whether `text` is an http:// or https:// address without spaces or control characters.
    static bool IsWebAddress(std::string_view text);

    static const ServicesConfig& Current();
    static void SetCurrent(ServicesConfig config);
    // Any thread: a copy of the current configuration.
    static ServicesConfig CurrentCopy();
};

}  // namespace engine
