/*
 * Decides where a run's services are and publishes the decision. Load fills config_ from the file;
 * Start then works on a copy, tries offline, a given server, the embedded server and the
 * configured host in that order, and installs the result with SetCurrent. Because the copy is what
 * changes, config() keeps giving what was loaded. Load has to come first, and Stop undoes Start,
 * also from the destructor.
 */
#include "app/ServicesSetup.h"

#if defined(BRIVO_EMBEDDED_SERVICES)
#include "app/ServeTool.h"
#include "app/server/ServicesServer.h"
#endif
#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
#include "platform/net/Http.h"
#include "platform/net/ServicePaths.h"

namespace app {

std::string DefaultConfigFile() {
    return std::string(BRIVO_ASSET_DIR) + "/config.json";
}

ServicesSetup::ServicesSetup() = default;

ServicesSetup::~ServicesSetup() {
    Stop();
}

std::optional<int> ServicesSetup::Load(const Options& options, std::string& error) {
    const std::string path = options.config.empty() ? DefaultConfigFile() : options.config;
    std::string problem;
    if (engine::ServicesConfig::Load(path, config_, problem))
        return std::nullopt;
    if (!options.config.empty()) {
        error = "configuration " + problem;
        return 2;
    }
    engine::Log::Error("[Services] configuration " + problem + "; its settings read as empty");
    return std::nullopt;
}

void ServicesSetup::Start(const Options& options, const std::string& dataDir) {
    engine::ServicesConfig config = config_;
    if (!config.applicationId.empty())
        engine::OperatingSystem::SetApplicationId(config.applicationId);
    if (options.offline) {
        config.enabled = false;
        config.source = "offline";
    } else if (!options.services.empty()) {
        config.UseServicesAt(options.services);
        config.enabled = true;
        config.source = "url";
    } else if (config.settingsHost.empty()) {
#if defined(BRIVO_EMBEDDED_SERVICES)
        ServicesServerOptions serverOptions;
        serverOptions.settingsFile = DefaultSettingsFile();
        serverOptions.dataDir = dataDir;
        // Captures nothing, so the server may call it after Start has returned.
        serverOptions.note = [](const std::string& line) { engine::Log::Info("[Services] " + line); };
        // Unlike in RunServeTool, a broken ads file does not keep the server from starting.
        std::string adsError;
        if (!AdServerSettings::Load(DefaultAdsFile(), serverOptions.ads, adsError))
            engine::Log::Error("[Services] ads " + adsError + "; the ad networks keep their defaults");
        embedded_ = std::make_unique<ServicesServer>(serverOptions);
        std::string error;
        config.source = "embedded";
        // The address is filled in once the server runs. If it does not start, enabled turns false
        // while source still reads "embedded".
        config.enabled = embedded_->Start(error);
        if (config.enabled) {
            config.FillEmptyAddresses(embedded_->BaseUrl());
        } else {
            engine::Log::Error("[Services] the game's own services server did not start: " + error);
            embedded_.reset();
        }
#else
        static_cast<void>(dataDir);
        config.enabled = false;
        config.source = "offline";
        engine::Log::Info(
            "[Services] no settings host is configured: the game plays with its first-run settings and shows "
            "no ads");
#endif
    } else {
        // An address from the configuration wins; otherwise the path is appended to the host as it
        // is, with no separator added.
        if (config.internetCheckAddress.empty())
            config.internetCheckAddress =
                config.settingsHost + std::string(engine::ServicePaths::kInternetCheck);
        config.enabled = true;
        config.source = "url";
    }
    engine::ServicesConfig::SetCurrent(config);
}

void ServicesSetup::Stop() {
    // Requests are cancelled first, so that none is still waiting on the embedded server when it
    // stops. A second call finds embedded_ empty and skips that step.
    engine::Http::Shutdown();
#if defined(BRIVO_EMBEDDED_SERVICES)
    if (embedded_) {
        embedded_->Stop();
        embedded_.reset();
    }
#endif
    engine::ServicesConfig::SetCurrent({});
}

}  // namespace app
