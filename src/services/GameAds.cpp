/*
 * Fetches the ad settings, stores them as preferences, then starts three ad networks and shows
 * their interstitials and rewarded videos in a rotation read from those settings. Control runs
 * from Awake, which keeps one instance, through Start and the settings coroutine to Initialise; a
 * failed request ends before that. Load reports from the networks set ready flags, which the show
 * methods use up. Reward and close reports are queued to the main thread and count only if their
 * network is the one in awaited_. An interstitial asked for over the loading screen is held until
 * another board is shown.
 */
#include "services/GameAds.h"

#include <string_view>
#include <utility>

#include "flow/LevelManager.h"
#include "platform/ads/AdEvents.h"
#include "platform/ads/AdPresenter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/OperatingSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/net/Http.h"
#include "platform/net/ServicePaths.h"
#include "platform/net/ServicesConfig.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveScope.h"
#include "services/AdSettings.h"
#include "services/AdsGoogleAdmobController.h"
#include "services/BannerController.h"
#include "services/ServicesSink.h"
#include "services/SettingAPI.h"

namespace Brivo {

namespace {

using engine::AdNetwork;
using engine::Log;
using engine::Prefs;
namespace networkb = engine::networkb;
namespace networkc = engine::networkc;
using Board = BoardManager::Board;

// Network B delivers its messages to the scene object of this name.
constexpr const char* kReceiverName = "GameAds";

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

GameAds::GameAds() = default;

// Out of line: the adapter's type is complete here.
GameAds::~GameAds() = default;

// The singleton lookup is reached only while no live instance is registered, for example before
// Awake has run.
GameAds* GameAds::Instance() {
    if (GameAds* live = instance_.get())
        return live;
    return engine::Singleton<GameAds>::Get("GameAds");
}

// Reads the flags kept from the networks' reports and asks no network itself, so it is cheap to
// call but only as current as the last report.
bool GameAds::GetReloadedRewarded() const {
    return _rewardLoadedAdmob || _rewardedLoadedApplovin || isLoaderFANRewarded;
}

void GameAds::Awake() {
    // A second copy destroys its own object and returns before it makes a receiver, so that it
    // neither replaces the registered instance nor listens to network B.
    if (GameAds* other = instance_.get(); other && other != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_.Reset(this);
    engine::SceneManager::DontDestroyOnLoad(gameObject());
    // The receiver listens under the object's name, while Initialise gives the SDK kReceiverName.
    // The two must be equal for messages to arrive, so renaming the object means changing the
    // constant too.
    receiver_ = std::make_unique<networkb::MessageReceiver>(
        gameObject()->name(), [this](const std::string& ev) { onAppLovinEventReceived(ev); });
}

void GameAds::Start() {
    // If a duplicate's destruction is deferred, its Start may still run; without this test it
    // would count the launch twice and send a second settings request.
    if (instance_.get() != this)
        return;
    // PlayTime counts the launches after the first: the first run stores 0, the second 1, the
    // third 2.
    if (Prefs::GetInt("FirstOpen") == 1) {
        Prefs::SetInt("PlayTime", Prefs::GetInt("PlayTime") + 1);
    } else {
        Prefs::SetInt("FirstOpen", 1);
        Prefs::SetInt("RunningAds", 0);
        Prefs::SetInt("PlayTime", 0);
        WriteFirstRunDefaults();
    }
    Prefs::Save();
    boards_.Reset(engine::Singleton<BoardManager>::Get("BoardManager", false));
    if (BoardManager* boards = boards_.get()) {
        boards->OnBoardShow.Add(this, &GameAds::HandleBoardShown);
        // The current board may have been shown before the subscription above, so it is handled
        // here by hand; otherwise the banner permission would wait for the next board change.
        HandleBoardShown(boards->CurrentBoard());
    }
    StartRoutine("GetSettings", GetSettingsCor());
}

// Cuts the ties that lead back to this object: the board subscription, the receiver's lambda and
// the ad callbacks that capture `this`. Blocks already queued on the main thread look the instance
// up again when they run and do not hold `this`. A new callback that captures `this` needs its own
// release here.
void GameAds::OnDestroy() {
    if (BoardManager* boards = boards_.get())
        boards->OnBoardShow.Remove(this, &GameAds::HandleBoardShown);
    // No report of any network reaches this component once these return.
    receiver_.reset();
    if (adView && adView->IsValid())
        adView->Dispose();
    if (interstitialAd)
        interstitialAd->Dispose();
    if (rewardedVideoAd)
        rewardedVideoAd->Dispose();
    _adsGoogleAdmobController.reset();
    Log::Info("AdViewTest was destroyed!");
}

// Overwrites without looking at what is stored, so it belongs to the first run only; on a later
// run it would replace the settings fetched before.
void GameAds::WriteFirstRunDefaults() {
    for (const TextDefault& d : kTextDefaults)
        Prefs::SetString(d.key, d.value);
    for (const IntDefault& d : kIntDefaults)
        Prefs::SetInt(d.key, d.value);
    Prefs::SetString("ApplovinId_String", engine::ServicesConfig::Current().networkBSdkKey);
}

// Waits for the answer one frame at a time, so the game keeps running meanwhile. Initialise is
// reached only after a request without network error, with status 200 and a body that parses.
// Every other way out leaves initialised_ unset, and LoadBanner then loads nothing.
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
    // Parsing is finished before the first preference is written, so a body that does not parse
    // changes no setting.
    SettingAPI api;
    if (!SettingAPI::FromBody(body, api, error))
        return false;
    // One commit: a run killed while it is written keeps the settings of before, never half of these.
    engine::SaveScope commit;
    // In array order, so that a later entry for the same key overwrites an earlier one.
    for (const Config& entry : api.config) {
        // Each entry is stored twice, and readers choose the type by the suffix: an entry named
        // BannerCategory fills both BannerCategory_String and BannerCategory_Int.
        Prefs::SetString(entry.key_name + "_String", entry.string_value);
        Prefs::SetInt(entry.key_name + "_Int", entry.int_value);
    }
    Prefs::Save();
    // Counts the entries in the array, not the distinct keys: two entries for one key count as 2.
    applied = static_cast<int>(api.config.size());
    return true;
}

// Runs after the settings are stored, because the rotations, the SDK key and the ad ids are read
// from the preferences here. The order matters: InitAds makes the adapter that the two requests
// after it use, and initialised_ must be set before LoadBanner, which otherwise returns without
// loading.
void GameAds::Initialise() {
    networkb::Sdk::InitializeSdk();
    _sortInterstitial = AdSettings::ReadIntegers(Prefs::GetString("InterstitialSort_String"));
    _sortRewared = AdSettings::ReadIntegers(Prefs::GetString("RewardedSort_String"));
    networkb::Sdk::SetSdkKey(Prefs::GetString("ApplovinId_String"));
    networkb::Sdk::SetEventReceiver(kReceiverName);
    networkb::Sdk::LoadRewardedVideo();
    networkb::Sdk::PreloadInterstitial();
    LoadInterstitialFAN();
    LoadRewardedVideoFAN();
    InitAds();
    _adsGoogleAdmobController->OnRequestAdRewardedGoogleAdmob();
    _adsGoogleAdmobController->OnRequestAdInterstitialGoogleAdmob();
    initialised_ = true;
    LoadBanner();
}

void GameAds::InitAds() {
    _adsGoogleAdmobController = std::make_unique<AdsGoogleAdmobController>();
    _adsGoogleAdmobController->SetListener(this);
}

// The answer goes to `action`, since it comes frames after the call; the function is taken by
// value so that it lives as long as the coroutine. With the services off or no address configured,
// nothing is sent and the answer is false. A status below 400 counts as connected: 302 does, 404
// does not.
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

// Without a board manager the answer is false, so no ad is held back on its account.
bool GameAds::OverLoadingScreen() const {
    const BoardManager* boards = boards_.get();
    return boards && boards->CurrentBoardIs(Board::loadingScreen);
}

void GameAds::HandleBoardShown(Board board) {
    const BannerController* banner = engine::Singleton<BannerController>::Get("BannerController", false);
    // Without a banner controller no board counts as one for banners, and they are not allowed.
    engine::AdPresenter::SetBannersAllowed(banner && banner->IsBoardWithBanner(board));
    if (interstitialHeld_ && board != Board::loadingScreen) {
        // Cleared before the call, because ShowInterstital sets the flag again if it still has to
        // wait. As it is a flag and not a count, several requests made over the loading screen
        // give one interstitial.
        interstitialHeld_ = false;
        ShowInterstital();
    }
}

bool GameAds::Show_RewardedVideo(int type) {
    // Stored even when no video is shown. Network B's report of a hidden video leads to a reward
    // only while _type is not 0, so a caller who expects a reward must pass another value.
    _type = type;
    if (OverLoadingScreen()) {
        Log::Info("[GameAds] no rewarded video over the loading screen");
        return false;
    }
    const std::optional<AdNetwork> shown = ShowRewardedVideo();
    // When nothing was shown, awaited_ keeps its value, so a reward still due for an earlier video
    // is not dropped.
    if (shown)
        awaited_ = shown;
    return shown.has_value();
}

// Takes one step of the rotation. With _sortRewared holding 2 and 1, index 0 tries network B
// first, index 1 starts with network A, and the index then wraps to 0. Each path can fall back to
// another network, so the result names the network that really showed, which the caller must
// await.
std::optional<AdNetwork> GameAds::ShowRewardedVideo() {
    if (_sortRewared.empty())
        return std::nullopt;
    // Brings an index outside the list back to 0 before it is used as a subscript.
    if (sortAd < 0 || sortAd >= static_cast<int>(_sortRewared.size()))
        sortAd = 0;
    const int code = _sortRewared[static_cast<std::size_t>(sortAd)];
    Log::Info("ShowRewardedVideo--------------->" + std::to_string(code));
    // The index is set for the length of the show and put back to -1 after the switch. A return
    // from inside the switch would leave it set.
    engine::AdEvents::SetShowRotation(sortAd);
    std::optional<AdNetwork> shown;
    switch (code) {
        case 1:
            shown = ShowRewardedVideoAdmob();
            break;
        case 2:
            shown = ShowRewardedApplovin();
            break;
        case 3:
            shown = ShowRewardVideoFAN();
            break;
        default:
            break;
    }
    engine::AdEvents::SetShowRotation(-1);
    // The index advances whatever was shown.
    if (++sortAd >= static_cast<int>(_sortRewared.size()))
        sortAd = 0;
    return shown;
}

// Tries networks A, B and C in that order. It is also the fallback of ShowRewardedApplovin and
// ShowRewardVideoFAN, so it must not call either of them, or the calls could go round in a circle.
std::optional<AdNetwork> GameAds::ShowRewardedVideoAdmob() {
    if (_rewardLoadedAdmob) {
        const bool shown =
            _adsGoogleAdmobController && _adsGoogleAdmobController->OnShowAdRewardedGoogleAdmob();
        // Cleared even if the show was refused: this call then answers with nothing, and the next
        // one goes on to networks B and C unless A has reported a new video.
        _rewardLoadedAdmob = false;
        return shown ? std::optional(AdNetwork::A) : std::nullopt;
    }
    if (networkb::Sdk::IsRewardedVideoPreloaded()) {
        ShowApplovinRewardedVideo();
        return AdNetwork::B;
    }
    // Network C last: a video that GetReloadedRewarded() counts is always within reach of the rotation.
    if (isLoaderFANRewarded && rewardedVideoAd && rewardedVideoAd->Show()) {
        isLoaderFANRewarded = false;
        return AdNetwork::C;
    }
    return std::nullopt;
}

std::optional<AdNetwork> GameAds::ShowRewardedApplovin() {
    if (networkb::Sdk::IsRewardedVideoPreloaded()) {
        ShowApplovinRewardedVideo();
        return AdNetwork::B;
    }
    return ShowRewardedVideoAdmob();
}

std::optional<AdNetwork> GameAds::ShowRewardVideoFAN() {
    if (isLoaderFANRewarded) {
        const bool shown = rewardedVideoAd && rewardedVideoAd->Show();
        // Cleared whether or not the show succeeded, so network C is not tried again until a video
        // reports itself loaded.
        isLoaderFANRewarded = false;
        return shown ? std::optional(AdNetwork::C) : std::nullopt;
    }
    // The flag is false here, so the network C branch of the fallback cannot match; in effect A
    // and then B are tried.
    return ShowRewardedVideoAdmob();
}

void GameAds::ShowApplovinRewardedVideo() {
    networkb::Sdk::ShowRewardedVideo();
    // Shown, it is no longer ready, however the video ends.
    _rewardedLoadedApplovin = false;
}

void GameAds::ShowInterstitialAdmob() {
    if (_adsGoogleAdmobController)
        _adsGoogleAdmobController->OnShowAdInterstitialGoogleAdmob();
}

// Takes one step of a rotation whose codes differ from the rewarded ones: here 1 starts with
// network B, 3 is network A and 4 is network C, with A as the fallback for 1 and 4. With the list
// 3, 1, index 0 goes to A, index 1 to B, and the index wraps to 0.
void GameAds::ShowInterstital() {
    if (_sortInterstitial.empty())
        return;
    if (OverLoadingScreen()) {
        // Returns before the index moves, so the held interstitial later uses the same step of the
        // rotation.
        interstitialHeld_ = true;
        Log::Info("[GameAds] the interstitial waits until the loading screen has gone");
        return;
    }
    if (_sortAdInter < 0 || _sortAdInter >= static_cast<int>(_sortInterstitial.size()))
        _sortAdInter = 0;
    const int code = _sortInterstitial[static_cast<std::size_t>(_sortAdInter)];
    engine::AdEvents::SetShowRotation(_sortAdInter);
    switch (code) {
        case 1:
            // A rewarded video can stand in for a missing interstitial. awaited_ is not set on
            // this path, so such a video does not make a reward due by itself.
            if (networkb::Sdk::HasPreloadedInterstitial())
                networkb::Sdk::ShowPreloadedInterstitial();
            else if (networkb::Sdk::IsRewardedVideoPreloaded())
                ShowApplovinRewardedVideo();
            else
                ShowInterstitialAdmob();
            break;
        case 3:
            ShowInterstitialAdmob();
            break;
        case 4:
            if (isLoaded && interstitialAd) {
                interstitialAd->Show();
                isLoaded = false;
            } else {
                ShowInterstitialAdmob();
            }
            break;
        default:
            // 2 and any other code: nothing, and the index still advances.
            break;
    }
    engine::AdEvents::SetShowRotation(-1);
    if (++_sortAdInter >= static_cast<int>(_sortInterstitial.size()))
        _sortAdInter = 0;
}

// Checks the connection first and draws the chance only when the answer arrives, some frames
// later. The lambda captures nothing and looks the component up at that moment.
void GameAds::MainAds_ShowInterstitial() {
    Log::Info("MainAds_ShowInterstitial-------------->");
    StartRoutine(checkInternetConnection([](bool connected) {
        if (!connected)
            return;
        const int level = LevelManager::currentLevelID() + 1;
        Log::Info("PlayTime----->" + std::to_string(level));
        const int chance = AdSettings::InterstitialChance(level);
        // The chance is a percentage: at 80, a draw of 79 shows the interstitial and a draw of 80
        // does not.
        if (engine::Random::Range(0, 100) < chance)
            if (GameAds* ads = Instance())
                ads->ShowInterstital();
    }));
}

// Category 1 loads network C's banner, 2 the adapter's, and 3 picks one of them by a draw. Any
// other value loads none, including the 0 read while the setting is absent. The test of
// initialised_ also guards the adapter pointer, which is null until Initialise has made it.
void GameAds::LoadBanner() {
    const int category = Prefs::GetInt("BannerCategory_Int");
    Log::Info("Banner Cate :---->" + std::to_string(category));
    // A run whose settings never came loads no ads.
    if (!initialised_)
        return;
    switch (category) {
        case 1:
            LoadBannerFAN();
            break;
        case 2:
            _adsGoogleAdmobController->OnLoadedBannerGoogleAdmob(1);
            break;
        case 3:
            if (engine::Random::Range(0, 100) < 50)
                LoadBannerFAN();
            else
                _adsGoogleAdmobController->OnLoadedBannerGoogleAdmob(1);
            break;
        default:
            break;
    }
}

void GameAds::LoadBannerFAN() {
    // A banner view replaced is disposed: two would stand on one another.
    if (adView && adView->IsValid())
        adView->Dispose();
    adView = std::make_shared<networkc::AdView>(Prefs::GetString("FAN_BannerId_String"),
                                                networkc::AdSize::BANNER_HEIGHT_50);
    adView->Register(gameObject());
    // The callback is stored in the view itself; a shared pointer captured there would form a
    // cycle and keep the view alive for good.
    const std::weak_ptr<networkc::AdView> view = adView;
    adView->callbacks.loaded = [view] {
        Log::Info("Ad view loaded.");
        if (const auto shown = view.lock())
            shown->Show(networkc::AdPosition::BOTTOM);
        // Queued so that the listeners of OnBannerShow run on the main thread, whichever thread
        // brings the report.
        engine::MainThreadDispatcher::Instance().Enqueue([] { OnBannerShow.Invoke(); });
    };
    adView->callbacks.failed = [](const std::string& error) {
        Log::Info("Ad view failed to load with error: " + error);
    };
    adView->callbacks.impression = [] { Log::Info("Ad view logged impression."); };
    adView->callbacks.clicked = [] { Log::Info("Ad view clicked."); };
    adView->LoadAd();
}

void GameAds::LoadInterstitialFAN() {
    if (interstitialAd)
        interstitialAd->Dispose();
    interstitialAd =
        std::make_shared<networkc::InterstitialAd>(Prefs::GetString("FAN_InterstitialId_String"));
    interstitialAd->Register(gameObject());
    interstitialAd->callbacks.loaded = [this] {
        Log::Info("Interstitial ad loaded.");
        // ShowInterstital uses this flag up when it shows the ad; the ad loaded after the close
        // sets it again.
        isLoaded = true;
    };
    interstitialAd->callbacks.failed = [](const std::string& error) {
        Log::Info("Interstitial ad failed to load with error: " + error);
    };
    interstitialAd->callbacks.impression = [] { Log::Info("Interstitial ad logged impression."); };
    interstitialAd->callbacks.clicked = [] { Log::Info("Interstitial ad clicked."); };
    interstitialAd->callbacks.closed = [] {
        // The next one is made on the main thread, where the settings are read.
        engine::MainThreadDispatcher::Instance().Enqueue([] {
            // Looked up when the block runs, as the component may have been destroyed between the
            // close report and this moment.
            if (GameAds* ads = instance_.get())
                ads->LoadInterstitialFAN();
        });
    };
    interstitialAd->LoadAd();
}

void GameAds::LoadRewardedVideoFAN() {
    if (rewardedVideoAd)
        rewardedVideoAd->Dispose();
    rewardedVideoAd = std::make_shared<networkc::RewardedVideoAd>(Prefs::GetString("FAN_RewardedId_String"));
    rewardedVideoAd->Register(gameObject());
    // Held weakly for the same reason as the banner view: the close callback belongs to the video
    // it refers to.
    const std::weak_ptr<networkc::RewardedVideoAd> video = rewardedVideoAd;
    rewardedVideoAd->callbacks.loaded = [this] {
        Log::Info("RewardedVideo ad loaded.");
        isLoaderFANRewarded = true;
    };
    rewardedVideoAd->callbacks.failed = [](const std::string& error) {
        Log::Info("RewardedVideo ad failed to load with error: " + error);
    };
    rewardedVideoAd->callbacks.impression = [] { Log::Info("RewardedVideo ad logged impression."); };
    rewardedVideoAd->callbacks.clicked = [] { Log::Info("RewardedVideo ad clicked."); };
    // For this network the close report is what leads to the reward. The reward is queued before
    // the next load, and it is queued even if the video object has already gone.
    rewardedVideoAd->callbacks.closed = [this, video] {
        Log::Info("Rewarded video ad did close.");
        if (const auto closed = video.lock())
            closed->Dispose();
        RequestUIThread(AdNetwork::C);
        engine::MainThreadDispatcher::Instance().Enqueue([] {
            if (GameAds* ads = instance_.get())
                ads->LoadRewardedVideoFAN();
        });
    };
    rewardedVideoAd->LoadAd();
}

void GameAds::DestroyBanner() {
    if (_adsGoogleAdmobController)
        _adsGoogleAdmobController->DestroyBanner();
    if (adView && adView->IsValid())
        adView->Dispose();
}

// Takes down the banners only; loaded interstitials and rewarded videos stay. OnBannerHide is
// raised even if no banner was up.
void GameAds::DestroyAllAds() {
    DestroyBanner();
    OnBannerHide.Invoke();
}

// Tells the messages apart by substring, so the order of the tests matters: REWARDAPPROVEDINFO
// contains REWARDAPPROVED and has to be tested first. Before adding a text, check that no earlier
// one is part of it. A message that matches nothing is ignored.
void GameAds::onAppLovinEventReceived(const std::string& ev) {
    const auto has = [&ev](const char* text) { return ev.find(text) != std::string::npos; };
    if (has("REWARDAPPROVEDINFO")) {
        Log::Info("REWARDAPPROVEDINFO-------->");
        _rewardedLoadedApplovin = false;
    } else if (has("LOADEDREWARDED")) {
        _rewardedLoadedApplovin = true;
    } else if (has("LOADREWARDEDFAILED")) {
        Log::Info("LOADREWARDEDFAILED------->");
    } else if (has("HIDDENINTER")) {
        // Prepares the next interstitial as soon as this one is hidden, so that a later code 1 in
        // the rotation can find one.
        networkb::Sdk::PreloadInterstitial();
    } else if (has("REWARDAPPROVED")) {
        Log::Info("REWARDAPPROVED-------->2");
    } else if (has("CLICKED")) {
    } else if (has("HIDDENREWARDED")) {
        networkb::Sdk::LoadRewardedVideo();
        Log::Info("HIDDENREWARDED-------->");
        // A _type of 0 means that no reward is pending, so none is queued. With any other value
        // awaited_ still decides, in RewardDeliveryCor.
        if (_type != 0)
            RequestUIThread(AdNetwork::B);
    } else if (has("REWARDREJECTED")) {
        Log::Info("REWARDREJECTED-------->2");
        _rewardedLoadedApplovin = false;
    } else if (has("USERCLOSEDEARLY")) {
        Log::Info("USERCLOSEDEARLY-------->2");
    } else if (has("REWARDTIMEOUT")) {
        Log::Info("REWARDTIMEOUT-------->2");
    }
}

void GameAds::OnWatchEndRewardedAds() {
    RequestUIThread(AdNetwork::A);
}

void GameAds::OnRewardedAdsLoaded() {
    _rewardLoadedAdmob = true;
}

// A close that follows a delivered reward finds awaited_ empty and is dropped.
// OnWatchVideoGiftCloseEvent is therefore raised only for a close that comes while the reward is
// still outstanding.
void GameAds::HandleRewardBasedVideoClosed() {
    engine::MainThreadDispatcher::Instance().Enqueue([] {
        GameAds* ads = instance_.get();
        if (!ads || !ads->Awaits(AdNetwork::A, "close"))
            return;
        ads->awaited_.reset();
        ads->_type = 0;
        OnWatchVideoGiftCloseEvent.Invoke();
    });
}

void GameAds::OnGoogleAdmodBannerLoad() {
    engine::MainThreadDispatcher::Instance().Enqueue([] { OnBannerShow.Invoke(); });
}

// Carries only the network's value to the main thread and starts the delivery on the instance
// alive by then; if there is none, the reward lapses.
void GameAds::RequestUIThread(AdNetwork network) {
    engine::MainThreadDispatcher::Instance().Enqueue([network] {
        if (GameAds* ads = instance_.get())
            ads->StartRoutine(ads->RewardDeliveryCor(network));
    });
}

engine::Routine GameAds::RewardDeliveryCor(AdNetwork network) {
    if (!Awaits(network, "reward"))
        co_return;
    // Cleared before the events are raised, so a second report for the same video is dropped, and
    // a listener that shows another video at once keeps the awaited_ set by that show.
    awaited_.reset();
    engine::AdEvent paid;
    paid.network = network;
    paid.kind = engine::AdKind::rewarded;
    paid.action = engine::AdEvent::Action::reward;
    engine::AdEvents::Report(std::move(paid));
    OnWatchVideoGiftEvent.Invoke();
    _type = 0;
    co_await engine::NextFrame();
}

bool GameAds::Awaits(AdNetwork network, const char* what) {
    // An empty awaited_ equals no network, so a report that comes while nothing is awaited is
    // dropped as well. `what` serves only the log line.
    if (awaited_ == network)
        return true;
    Log::Info(std::string("[GameAds] the ") + what + " of a rewarded video of network " +
              engine::ToString(network) + " is not for the video awaited now: dropped");
    return false;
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
