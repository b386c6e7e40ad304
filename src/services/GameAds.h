// The game's own ad mediation over networks A, B and C: fetches the ad settings at every start, keeps
// banners, interstitials and rewarded videos loaded, shows them in the order the settings' rotations choose
// with fallback, and turns the networks' reward and close reports into two hooks raised on the main thread.
// The scene object carrying it is named "GameAds" (network B addresses its messages to that name) and lives
// across scene loads.
#pragma once

#include <atomic>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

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
    void Contact();
};

}  // namespace Brivo
