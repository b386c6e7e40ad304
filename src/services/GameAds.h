// The game's own ad mediation over networks A, B and C: fetches the ad settings at every start, keeps
// banners, interstitials and rewarded videos loaded, shows them in the order the settings' rotations choose
// with fallback, and turns the networks' reward and close reports into two hooks raised on the main thread.
// The scene object carrying it is named "GameAds" (network B addresses its messages to that name) and lives
// across scene loads.
//
// At start: the first run writes the settings' defaults once, later starts count "PlayTime"; then the
// settings request runs. Its answer is stored in one store transaction; a failed request (no answer, a
// status other than 200, a body that is not a settings array) leaves the stored settings as they were, logs
// one line, and the run has no ads.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace Brivo {

class GameAds : public engine::Behaviour {
  public:
    static GameAds* Instance();

    // A rewarded video has earned its reward (main thread, once per earned reward).
    static inline engine::Event<> OnWatchVideoGiftEvent;
    // A rewarded video of network A closed without its reward (main thread).
    static inline engine::Event<> OnWatchVideoGiftCloseEvent;
    static inline engine::Event<> OnBannerShow;
    static inline engine::Event<> OnBannerHide;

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

    void Awake() override;
    void Start() override;

    void Show_RewardedVideo(int type);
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

    // A routine: fetches the internet-check address with a plain GET and calls `action` with true exactly
    // when the fetch ends without an error (an answer with a status below 400). With the services off it
    // answers false at once.
    engine::Routine checkInternetConnection(std::function<void(bool)> action);

  private:
    static void WriteFirstRunDefaults();
    engine::Routine GetSettingsCor();
    // Validates the whole body before writing anything; false with the reason.
    static bool ApplySettings(const std::string& body, int& applied, std::string& error);
    void Initialise();

    static inline engine::Ref<GameAds> instance_;
};

}  // namespace Brivo
