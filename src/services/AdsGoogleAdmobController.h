// The game's adapter around ad network A: owns its banner view and interstitial and the network's shared
// rewarded video, loads and shows them with the unit ids of the stored settings, loads the next one after
// each close, and tells the listener what matters. A rewarded video gives the listener exactly one outcome:
// the reward when it is earned, or, at its close, the close without reward.
//
// Network A's reports are handled on its report thread; what needs the preferences store (the next load
// after a close) runs on the main thread, in the order the reports came. Made and destroyed on the main
// thread.
#pragma once

#include <atomic>
#include <memory>

#include "platform/ads/NetworkA.h"

namespace Brivo {

class IAdsListener;

class AdsGoogleAdmobController {
  public:
    AdsGoogleAdmobController();
    // Lets go of the shared rewarded video (no report reaches the listener afterwards) and destroys the
    // banner view and the interstitial.
    ~AdsGoogleAdmobController();
    AdsGoogleAdmobController(const AdsGoogleAdmobController&) = delete;
    AdsGoogleAdmobController& operator=(const AdsGoogleAdmobController&) = delete;

    void SetListener(IAdsListener* listener);
    // 0: at the top; any other value: at the bottom.
    void OnLoadedBannerGoogleAdmob(int possition);
    void OnRequestAdInterstitialGoogleAdmob();
    void OnShowAdInterstitialGoogleAdmob();
    void OnRequestAdRewardedGoogleAdmob();
    // Shows the loaded video (true), else asks for one.
    bool OnShowAdRewardedGoogleAdmob();
    void DestroyBanner();

    bool watchEndVideo() const { return _watchEndVideo; }

  private:
    static engine::networka::AdRequest FreshRequest();
    // Runs `call` on the main thread at the next drain, unless this adapter is gone by then.
    void OnMainThread(void (AdsGoogleAdmobController::*call)());
    IAdsListener* listener() const { return listener_.load(); }

    std::unique_ptr<engine::networka::BannerView> bannerView_;
    std::unique_ptr<engine::networka::InterstitialAd> interstitial_;
    engine::networka::RewardedVideo& rewardBasedVideo_;
    std::atomic<IAdsListener*> listener_{nullptr};
    std::atomic<bool> _watchEndVideo{false};
    // Main-thread work queued by a report holds this weakly.
    std::shared_ptr<AdsGoogleAdmobController*> alive_;
};

}  // namespace Brivo
