// The game's own ad mediation over networks A, B and C: fetches the ad settings at every start, keeps
// banners, interstitials and rewarded videos loaded, shows them in the order the settings' rotations choose
// with fallback, and turns the networks' reward and close reports into two hooks raised on the main thread.
// The scene object carrying it is named "GameAds" (network B addresses its messages to that name) and lives
// across scene loads.
//
// At start: the first run writes the settings' defaults once, later starts count "PlayTime"; then the
// settings request runs. Its answer is stored in one store transaction; a failed request (no answer, a
// status other than 200, a body that is not a settings array) leaves the stored settings as they were, logs
// one line, and the run has no ads. A good answer initialises the three networks.
//
// Threads: the networks report on their own threads. Those reports only set the readiness flags (atomic),
// log, ask a network for its next ad, or hand work to the main thread through the dispatcher; the hooks are
// raised on the main thread only.
//
// A reward or close report counts only for the rewarded video now awaited (the last one shown, until its
// outcome): a report of an earlier video that arrives after another one was shown is dropped and logged, so
// a late reward never pays the wrong screen or twice. No ad shows over the loading screen: an interstitial
// asked for meanwhile shows once the loading screen has gone. Banners show on the boards the banner area
// lists.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flow/BoardManager.h"
#include "platform/ads/AdTypes.h"
#include "platform/ads/NetworkB.h"
#include "platform/ads/NetworkC.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "services/IAdsListener.h"

namespace Brivo {

class AdsGoogleAdmobController;

class GameAds : public engine::Behaviour, public IAdsListener {
  public:
    GameAds();
    ~GameAds() override;

    static GameAds* Instance();

    // A rewarded video has earned its reward (main thread, once per earned reward).
    static inline engine::Event<> OnWatchVideoGiftEvent;
    // A rewarded video of network A closed without its reward (main thread).
    static inline engine::Event<> OnWatchVideoGiftCloseEvent;
    static inline engine::Event<> OnBannerShow;
    static inline engine::Event<> OnBannerHide;

    std::unique_ptr<AdsGoogleAdmobController> _adsGoogleAdmobController;

    // Readiness flags: written where a network's report arrives, read on the main thread.
    std::atomic<bool> _rewardLoadedAdmob{false};
    std::atomic<bool> _rewardedLoadedApplovin{false};
    std::atomic<bool> isLoaderFANRewarded{false};
    std::atomic<bool> isLoaded{false};

    std::vector<int> _sortRewared;
    int sortAd = 0;
    std::vector<int> _sortInterstitial;
    int _sortAdInter = 0;
    // The pending reward kind: 0 none; back to 0 when a reward or a close is reported.
    std::atomic<int> _type{0};

    // Network C's current banner view, interstitial and rewarded video (main thread).
    std::shared_ptr<engine::networkc::AdView> adView;
    std::shared_ptr<engine::networkc::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::networkc::RewardedVideoAd> rewardedVideoAd;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Whether a video was shown.
    bool Show_RewardedVideo(int type);
    bool GetReloadedRewarded() const;
    bool GetReloadedAdmob() const { return _rewardLoadedAdmob; }
    bool GetReloadedRewardedApplovin() const { return _rewardedLoadedApplovin; }
    bool GetLoadedRewardedFAN() const { return isLoaderFANRewarded; }
    void MainAds_ShowInterstitial();
    void ShowInterstital();
    void LoadBanner();
    void DestroyBanner();
    void DestroyAllAds();
    // Opens a new e-mail to the maker's contact address of the configuration.
    void Contact();

    // Network B's event messages (its report thread).
    void onAppLovinEventReceived(const std::string& ev);

    // IAdsListener: network A's reports (its report thread).
    void OnWatchEndRewardedAds() override;
    void OnRewardedAdsLoaded() override;
    void HandleRewardBasedVideoClosed() override;
    void OnGoogleAdmodBannerLoad() override;
    void OnGoogleAdmodBannerLoadFail() override {}

    // A routine: fetches the internet-check address with a plain GET and calls `action` with true exactly
    // when the fetch ends without an error (an answer with a status below 400). With the services off it
    // answers false at once.
    engine::Routine checkInternetConnection(std::function<void(bool)> action);

    // The network whose rewarded video awaits its outcome, if any (main thread).
    std::optional<engine::AdNetwork> awaitedRewardedVideo() const { return awaited_; }
    bool initialised() const { return initialised_; }

  private:
    static void WriteFirstRunDefaults();
    engine::Routine GetSettingsCor();
    // Validates the whole body before writing anything; false with the reason.
    static bool ApplySettings(const std::string& body, int& applied, std::string& error);
    void Initialise();
    void InitAds();

    // The rewarded rotation: the network shown, if any.
    std::optional<engine::AdNetwork> ShowRewardedVideo();
    std::optional<engine::AdNetwork> ShowRewardedVideoAdmob();
    std::optional<engine::AdNetwork> ShowRewardedApplovin();
    std::optional<engine::AdNetwork> ShowRewardVideoFAN();
    void ShowInterstitialAdmob();
    // Network B's rewarded video, shown for a rewarded request or in place of an interstitial.
    void ShowApplovinRewardedVideo();

    void LoadBannerFAN();
    void LoadInterstitialFAN();
    void LoadRewardedVideoFAN();

    // Any thread: queues the reward of `network`'s video for the main thread.
    void RequestUIThread(engine::AdNetwork network);
    engine::Routine RewardDeliveryCor(engine::AdNetwork network);
    // Main thread: whether a reward or close report of `network` is for the video now awaited; logs the drop
    // of one that is not.
    bool Awaits(engine::AdNetwork network, const char* what);
    bool OverLoadingScreen() const;
    void HandleBoardShown(BoardManager::Board board);

    static inline engine::Ref<GameAds> instance_;
    bool initialised_ = false;
    std::optional<engine::AdNetwork> awaited_;
    bool interstitialHeld_ = false;
    std::unique_ptr<engine::networkb::MessageReceiver> receiver_;
    engine::Ref<BoardManager> boards_;
};

}  // namespace Brivo
