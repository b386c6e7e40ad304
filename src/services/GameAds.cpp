#include "services/GameAds.h"

#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/net/Http.h"
#include "platform/net/ServicePaths.h"
#include "platform/net/ServicesConfig.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveScope.h"
#include "services/AdSettings.h"
#include "services/ServicesSink.h"
#include "services/SettingAPI.h"

namespace Brivo {

namespace {

using engine::Prefs;

struct TextDefault {
    const char* key;
    const char* value;
};
struct IntDefault {
    const char* key;
    int value;
};

// What the first run stores before any settings have arrived ("ApplovinId_String" comes from the
// configuration). "FAN_RewardedId_String", "BannerCategory_Int", "ShowBannerMissUser_Int" and
// "ShowAdsMissUser_Int" are left absent: they read as empty and 0 until the settings supply them.
constexpr TextDefault kTextDefaults[] = {
    {"AdmobAppId_String", ""},          {"AdmobBannerId_String", ""},   {"AdmobInterstitialId_String", ""},
    {"AdmobRewardedId_String", ""},     {"FAN_BannerId_String", ""},    {"FAN_InterstitialId_String", ""},
    {"InterstitialSort_String", "3,1"}, {"RewardedSort_String", "2,1"}, {"ShowAdsLow_String", "0,2"},
    {"ShowAdsMedium_String", "2,10"},   {"BannerCategory_String", "1"}, {"ShowAdsHigh_String", "10"},
    {"Rating_Url_String", ""},
};
constexpr IntDefault kIntDefaults[] = {
    {"ShowAdsLow_Int", 80},
    {"ShowAdsMedium_Int", 90},
    {"ShowAdsHigh_Int", 100},
    {"Anim_Skarnow_Int", 0},
};

void ReportSettingsFailed(const std::string& error) {
    engine::Log::Error("[GameAds] the settings request failed: " + error + "; this run has no ads");
    if (ServicesSink* sink = ServicesSink::Installed())
        sink->SettingsFailed(error);
}

}  // namespace

GameAds* GameAds::Instance() {
    if (GameAds* live = instance_.get())
        return live;
    return engine::Singleton<GameAds>::Get("GameAds");
}

bool GameAds::GetReloadedRewarded() const {
    return _rewardLoadedAdmob || _rewardedLoadedApplovin || isLoaderFANRewarded;
}

void GameAds::Awake() {
    if (GameAds* other = instance_.get(); other && other != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_.Reset(this);
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

void GameAds::Start() {
    if (instance_.get() != this)
        return;
    if (Prefs::GetInt("FirstOpen") == 1) {
        Prefs::SetInt("PlayTime", Prefs::GetInt("PlayTime") + 1);
    } else {
        Prefs::SetInt("FirstOpen", 1);
        Prefs::SetInt("RunningAds", 0);
        Prefs::SetInt("PlayTime", 0);
        WriteFirstRunDefaults();
    }
    Prefs::Save();
    StartRoutine("GetSettings", GetSettingsCor());
}

void GameAds::WriteFirstRunDefaults() {
    for (const TextDefault& d : kTextDefaults)
        Prefs::SetString(d.key, d.value);
    for (const IntDefault& d : kIntDefaults)
        Prefs::SetInt(d.key, d.value);
    Prefs::SetString("ApplovinId_String", engine::ServicesConfig::Current().networkBSdkKey);
}

engine::Routine GameAds::GetSettingsCor() {
    const engine::ServicesConfig& config = engine::ServicesConfig::Current();
    if (!config.enabled || config.settingsHost.empty()) {
        // Chosen by the player (--offline) or already logged where it was found out: no error of its own.
        engine::Log::Info("[GameAds] the services are off; this run has no ads");
        if (ServicesSink* sink = ServicesSink::Installed())
            sink->SettingsFailed("the services are off");
        co_return;
    }
    namespace paths = engine::ServicePaths;
    engine::HttpRequest request = config.Get(config.settingsHost + std::string(paths::kSettings));
    request.headers.emplace_back(paths::kSettingsVersionHeader, paths::kSettingsVersion);
    const std::shared_ptr<engine::HttpOperation> operation = engine::Http::Send(std::move(request));
    while (!operation->isDone())
        co_await engine::NextFrame();
    const engine::HttpResponse& response = operation->response();
    std::string error;
    int applied = 0;
    if (response.networkError)
        error = response.error;
    else if (response.code != 200)
        error = "the answer's status is " + std::to_string(response.code);
    else if (!ApplySettings(response.body, applied, error))
        error = "the answer is no settings array: " + error;
    if (!error.empty()) {
        ReportSettingsFailed(error);
        co_return;
    }
    if (ServicesSink* sink = ServicesSink::Installed())
        sink->SettingsApplied(applied);
    Initialise();
}

bool GameAds::ApplySettings(const std::string& body, int& applied, std::string& error) {
    SettingAPI api;
    if (!SettingAPI::FromBody(body, api, error))
        return false;
    // One commit: a run killed while it is written keeps the settings of before, never half of these.
    engine::SaveScope commit;
    // In array order, so that a later entry for the same key overwrites an earlier one.
    for (const Config& entry : api.config) {
        Prefs::SetString(entry.key_name + "_String", entry.string_value);
        Prefs::SetInt(entry.key_name + "_Int", entry.int_value);
    }
    Prefs::Save();
    applied = static_cast<int>(api.config.size());
    return true;
}

void GameAds::Initialise() {
    _sortInterstitial = AdSettings::ReadIntegers(Prefs::GetString("InterstitialSort_String"));
    _sortRewared = AdSettings::ReadIntegers(Prefs::GetString("RewardedSort_String"));
    // TODO(#12): initialise network B's SDK and set it up (key from "ApplovinId_String", receiver "GameAds",
    // load a rewarded video, preload an interstitial), load network C's interstitial and rewarded video, make
    // the network A adapter and request its rewarded video and interstitial, then LoadBanner(), in the order
    // of the settings' initialisation.
}

engine::Routine GameAds::checkInternetConnection(std::function<void(bool)> action) {
    const engine::ServicesConfig& config = engine::ServicesConfig::Current();
    bool connected = false;
    if (config.enabled && !config.internetCheckAddress.empty()) {
        const std::shared_ptr<engine::HttpOperation> operation =
            engine::Http::Send(config.Get(config.internetCheckAddress));
        while (!operation->isDone())
            co_await engine::NextFrame();
        const engine::HttpResponse& response = operation->response();
        connected = !response.networkError && response.code < 400;
    }
    if (action)
        action(connected);
}

// TODO(#12): the networks and the rotations; until then nothing is ever loaded, so no video is offered and
// these requests show nothing.
void GameAds::Show_RewardedVideo(int type) {
    _type = type;
}
void GameAds::MainAds_ShowInterstitial() {}
void GameAds::ShowInterstital() {}
void GameAds::LoadBanner() {}
void GameAds::DestroyBanner() {}
void GameAds::DestroyAllAds() {
    DestroyBanner();
    OnBannerHide.Invoke();
}

void GameAds::Contact() {
    const std::string& address = engine::ServicesConfig::Current().contactAddress;
    if (address.empty()) {
        engine::Log::Error("[Zelmo] GameAds: no contact address is configured");
        return;
    }
    engine::OperatingSystem::OpenEmail(
        address, "Brivo v" + engine::OperatingSystem::Version() + " b" + engine::OperatingSystem::BuildId(),
        "");
}

}  // namespace Brivo
