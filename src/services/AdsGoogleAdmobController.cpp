/*
 * Drives banner, interstitial and rewarded ads through one pattern: read the unit id from the
 * preferences, attach handlers, then load. The constructor initializes the network before
 * subscribing to the shared rewarded video, and a request must have loaded an ad before a show
 * call can present it. Handlers pass the outcomes to the listener if one is set, while the closing
 * of an interstitial or rewarded video queues the next load on the main thread. The listener
 * pointer and the reward flag are atomic because the report thread and the main thread share them.
 */
#include "services/AdsGoogleAdmobController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/store/Prefs.h"
#include "services/IAdsListener.h"

namespace Brivo {

namespace {

using engine::Log;
using engine::Prefs;
namespace networka = engine::networka;

}  // namespace

AdsGoogleAdmobController::AdsGoogleAdmobController()
    : rewardBasedVideo_(networka::RewardedVideo::Shared()),
      alive_(std::make_shared<AdsGoogleAdmobController*>(this)) {
    const std::string appId = Prefs::GetString("AdmobAppId_String");
    networka::MobileAds::SetiOSAppPauseOnBackground(true);
    Log::Info("appId :" + appId);
    networka::MobileAds::Initialize(appId);
    networka::RewardedHandlers handlers;
    handlers.loaded = [this] {
        Log::Info("HandleRewardBasedVideoLoaded event received");
        if (IAdsListener* l = listener())
            l->OnRewardedAdsLoaded();
    };
    handlers.failedToLoad = [](const std::string& message) {
        Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
    };
    handlers.opening = [] { Log::Info("HandleRewardBasedVideoOpened event received"); };
    handlers.started = [] { Log::Info("HandleRewardBasedVideoStarted event received"); };
    handlers.rewarded = [this](const networka::Reward&) {
        // Set before the listener is told, so the close that follows finds the reward already
        // recorded.
        _watchEndVideo = true;
        if (IAdsListener* l = listener())
            l->OnWatchEndRewardedAds();
    };
    handlers.closed = [this] {
        // Queued ahead of the early return below, so the next video is requested whether or not
        // this one earned its reward.
        OnMainThread(&AdsGoogleAdmobController::OnRequestAdRewardedGoogleAdmob);
        // Reads and clears the flag in one step: an earned reward silences the close report, and
        // the next video starts again from false.
        if (_watchEndVideo.exchange(false))
            return;
        if (IAdsListener* l = listener())
            l->HandleRewardBasedVideoClosed();
    };
    handlers.leavingApplication = [] {};
    rewardBasedVideo_.Subscribe(this, std::move(handlers));
}

AdsGoogleAdmobController::~AdsGoogleAdmobController() {
    // Each returns once no report of it runs any more; only then may the handle that reports copy go.
    rewardBasedVideo_.Unsubscribe(this);
    DestroyBanner();
    // The handlers capture this, so the interstitial must stop reporting before the members they
    // use are destroyed.
    if (interstitial_)
        interstitial_->Destroy();
    alive_.reset();
}

void AdsGoogleAdmobController::SetListener(IAdsListener* listener) {
    listener_ = listener;
}

networka::AdRequest AdsGoogleAdmobController::FreshRequest() {
    networka::AdRequest request;
    request.AddTestDevice(networka::AdRequest::kSimulator);
    return request;
}

// Queues only a weak copy of the handle, never a bare this. Destruction also happens on the main
// thread, so once lock() succeeds the adapter can't vanish before the call ends; after destruction
// lock() gives null and the queued work does nothing.
void AdsGoogleAdmobController::OnMainThread(void (AdsGoogleAdmobController::*call)()) {
    std::weak_ptr<AdsGoogleAdmobController*> alive = alive_;
    engine::MainThreadDispatcher::Instance().Enqueue([alive, call] {
        if (const auto self = alive.lock())
            ((*self)->*call)();
    });
}

void AdsGoogleAdmobController::OnLoadedBannerGoogleAdmob(int possition) {
    const std::string id = Prefs::GetString("AdmobBannerId_String");
    // The old view goes first, so a repeated call replaces the banner instead of stacking a second
    // one.
    DestroyBanner();
    Log::Info("OnLoadedBannerGoogleAdmob Id :" + id);
    bannerView_ = std::make_unique<networka::BannerView>(
        id, networka::AdSize::SmartBanner(),
        possition == 0 ? networka::AdPosition::Top : networka::AdPosition::Bottom);
    networka::AdHandlers handlers;
    handlers.loaded = [this] {
        Log::Info("HandleAdLoaded event received");
        if (IAdsListener* l = listener())
            l->OnGoogleAdmodBannerLoad();
    };
    handlers.failedToLoad = [this](const std::string& message) {
        Log::Info("HandleFailedToReceiveAd event received with message: " + message);
        if (IAdsListener* l = listener())
            l->OnGoogleAdmodBannerLoadFail();
    };
    handlers.opening = [] { Log::Info("HandleAdOpened event received"); };
    handlers.closed = [] { Log::Info("HandleAdClosed event received"); };
    handlers.leavingApplication = [] {};
    // Handlers go in before the load starts, so that no early result is missed.
    bannerView_->SetHandlers(std::move(handlers));
    bannerView_->LoadAd(FreshRequest());
}

void AdsGoogleAdmobController::OnRequestAdInterstitialGoogleAdmob() {
    const std::string id = Prefs::GetString("AdmobInterstitialId_String", "");
    // The ad object is replaced for every request, even when the current one is loaded but not yet
    // shown.
    if (interstitial_)
        interstitial_->Destroy();
    Log::Info("AdmobInterstitialId :" + id);
    interstitial_ = std::make_unique<networka::InterstitialAd>(id);
    networka::AdHandlers handlers;
    handlers.loaded = [] { Log::Info("HandleInterstitialLoaded event received"); };
    handlers.failedToLoad = [](const std::string& message) {
        Log::Info("HandleInterstitialFailedToLoad event received with message: " + message);
    };
    handlers.opening = [] { Log::Info("HandleInterstitialOpened event received"); };
    handlers.closed = [this] {
        Log::Info("HandleInterstitialClosed event received");
        // Must be queued, not called directly: the request destroys the very interstitial whose
        // close is being reported, and it reads the preferences.
        OnMainThread(&AdsGoogleAdmobController::OnRequestAdInterstitialGoogleAdmob);
    };
    handlers.leavingApplication = [] {};
    interstitial_->SetHandlers(std::move(handlers));
    interstitial_->LoadAd(FreshRequest());
}

void AdsGoogleAdmobController::OnShowAdInterstitialGoogleAdmob() {
    if (interstitial_ && interstitial_->IsLoaded())
        interstitial_->Show();
    else
        Log::Info("Interstitial is not ready yet");
}

void AdsGoogleAdmobController::OnRequestAdRewardedGoogleAdmob() {
    const std::string id = Prefs::GetString("AdmobRewardedId_String");
    // A video that is already loaded is kept, which makes repeated requests harmless, such as one
    // from a close followed by one from a failed show.
    if (rewardBasedVideo_.IsLoaded())
        return;
    Log::Info("OnRequestAdRewardedGoogleAdmob---->");
    Log::Info("OnRequestAdRewardedGoogleAdmob Id :" + id);
    rewardBasedVideo_.LoadAd(FreshRequest(), id);
}

bool AdsGoogleAdmobController::OnShowAdRewardedGoogleAdmob() {
    if (rewardBasedVideo_.IsLoaded()) {
        rewardBasedVideo_.Show();
        return true;
    }
    // Nothing is shown later on its own: this load only serves a future call, and false tells the
    // caller that no video started now.
    OnRequestAdRewardedGoogleAdmob();
    return false;
}

void AdsGoogleAdmobController::DestroyBanner() {
    if (bannerView_)
        bannerView_->Destroy();
    // Leaves the pointer null, so calling this with no banner, or twice, does nothing.
    bannerView_.reset();
}

}  // namespace Brivo
