/*
 * Adapts network A's interface to StandInAd, which does the loading, showing and reporting. Banner
 * views and interstitials own one ad each and pass it a copy of their handlers, translated by
 * ReportsOf. The shared rewarded video instead fans each report out to its current subscribers,
 * under a recursive lock. Initialisation is a process-wide flag read when a load starts, so
 * Initialize must come before LoadAd for that load to succeed.
 */
#include "platform/ads/NetworkA.h"

#include <atomic>

#include "platform/ads/StandInAd.h"

namespace engine::networka {
namespace {

std::atomic<bool> gInitialized{false};
std::atomic<bool> gPauseOnBackground{false};

constexpr const char* kNotInitialized = "network A is not initialised";

// The stand-in's reports as a banner view's or interstitial's handlers.
StandInAd::Reports ReportsOf(const AdHandlers& handlers, bool banner, bool top,
                             const std::shared_ptr<std::weak_ptr<StandInAd>>& self) {
    // `self` is still empty here: the ad needs its reports to be made, so MakeAd fills it in
    // afterwards, before the ad is loaded. It holds a weak reference because a strong one would
    // let the ad keep itself alive through its own report.
    StandInAd::Reports reports;
    reports.loaded = [handlers, banner, top, self] {
        // A banner view shows what it has loaded at once.
        if (banner)
            if (auto ad = self->lock())
                ad->Show(top);
        if (handlers.loaded)
            handlers.loaded();
    };
    reports.failed = handlers.failedToLoad;
    // A banner's coming on screen is not reported as opening; that handler is kept for a tap, when
    // the advertiser's page opens.
    reports.opened = banner ? std::function<void()>() : handlers.opening;
    reports.clicked = [handlers, banner] {
        // The ad opens the advertiser's page: the player leaves the game, and a banner's page closes again.
        if (banner && handlers.opening)
            handlers.opening();
        if (handlers.leavingApplication)
            handlers.leavingApplication();
        if (banner && handlers.closed)
            handlers.closed();
    };
    if (!banner)
        reports.closed = [handlers](bool) {
            if (handlers.closed)
                handlers.closed();
        };
    return reports;
}

std::shared_ptr<StandInAd> MakeAd(AdKind kind, const std::string& unit, const AdHandlers& handlers,
                                  bool top) {
    auto self = std::make_shared<std::weak_ptr<StandInAd>>();
    auto ad =
        StandInAd::Make(AdNetwork::A, kind, unit, ReportsOf(handlers, kind == AdKind::banner, top, self));
    *self = ad;
    return ad;
}

}  // namespace

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
    gPauseOnBackground = pause;
}

bool MobileAds::iOSAppPauseOnBackground() {
    return gPauseOnBackground;
}

void MobileAds::Initialize(const std::string& appId) {
    // An empty id also takes back an earlier initialisation, for the loads that follow.
    gInitialized = !appId.empty();
}

bool MobileAds::IsInitialized() {
    return gInitialized;
}

BannerView::BannerView(std::string unitId, AdSize, AdPosition position)
    : unit_(std::move(unitId)), position_(position) {}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::SetHandlers(AdHandlers handlers) {
    // An ad copies the handlers when it is made, so new ones do not reach an ad that already
    // exists.
    handlers_ = std::move(handlers);
}

void BannerView::LoadAd(const AdRequest&) {
    // Each load makes a new ad, which picks up handlers set since the last one; the old ad is
    // disposed of first.
    if (ad_)
        ad_->Dispose();
    ad_ = MakeAd(AdKind::banner, unit_, handlers_, position_ == AdPosition::Top);
    ad_->Load({}, MobileAds::IsInitialized() ? "" : kNotInitialized);
}

void BannerView::Destroy() {
    if (ad_)
        ad_->Dispose();
    ad_.reset();
}

InterstitialAd::InterstitialAd(std::string unitId) : unit_(std::move(unitId)) {}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::SetHandlers(AdHandlers handlers) {
    handlers_ = std::move(handlers);
}

void InterstitialAd::LoadAd(const AdRequest&) {
    // Unlike a banner's, this ad is kept from load to load together with the handlers it was made
    // with. Handlers set later take effect only after Destroy, when the next load makes a new ad.
    if (!ad_)
        ad_ = MakeAd(AdKind::interstitial, unit_, handlers_, false);
    ad_->Load({}, MobileAds::IsInitialized() ? "" : kNotInitialized);
}

bool InterstitialAd::IsLoaded() const {
    return ad_ && ad_->IsLoaded();
}

void InterstitialAd::Show() {
    if (ad_)
        ad_->Show();
}

void InterstitialAd::Destroy() {
    if (ad_)
        ad_->Dispose();
    ad_.reset();
}

RewardedVideo& RewardedVideo::Shared() {
    static RewardedVideo shared;
    return shared;
}

void RewardedVideo::Subscribe(const void* owner, RewardedHandlers handlers) {
    std::lock_guard lock(mutex_);
    subscribers_.emplace_back(owner, std::move(handlers));
}

void RewardedVideo::Unsubscribe(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [owner](const auto& entry) { return entry.first == owner; });
}

void RewardedVideo::Each(const std::function<void(const RewardedHandlers&)>& call) {
    // Held while the handlers run, which is what makes Unsubscribe on another thread wait for
    // them. The mutex is recursive so that a handler can itself call back into this object.
    std::lock_guard lock(mutex_);
    // A handler may subscribe or unsubscribe: the list is walked as it was.
    const auto subscribers = subscribers_;
    for (const auto& entry : subscribers)
        call(entry.second);
}

void RewardedVideo::LoadAd(const AdRequest&, const std::string& unitId) {
    std::lock_guard lock(mutex_);
    // While a video loads, waits or shows, nothing more.
    if (ad_ && !ad_->IsIdle())
        return;
    // The reports look the subscribers up through Each when they arrive, so an owner that
    // subscribes after the load has started still hears the later ones.
    StandInAd::Reports reports;
    reports.loaded = [this] {
        Each([](const RewardedHandlers& h) {
            if (h.loaded)
                h.loaded();
        });
    };
    reports.failed = [this](const std::string& message) {
        Each([&message](const RewardedHandlers& h) {
            if (h.failedToLoad)
                h.failedToLoad(message);
        });
    };
    reports.opened = [this] {
        // Both calls go to one owner before the next has its turn: with two owners, opening and
        // started for the first, then opening and started for the second.
        Each([](const RewardedHandlers& h) {
            if (h.opening)
                h.opening();
            if (h.started)
                h.started();
        });
    };
    reports.completed = [this] {
        const Reward reward{"coins", 1};
        Each([&reward](const RewardedHandlers& h) {
            if (h.rewarded)
                h.rewarded(reward);
        });
    };
    reports.clicked = [this] {
        Each([](const RewardedHandlers& h) {
            if (h.leavingApplication)
                h.leavingApplication();
        });
    };
    reports.closed = [this](bool) {
        Each([](const RewardedHandlers& h) {
            if (h.closed)
                h.closed();
        });
    };
    ad_ = StandInAd::Make(AdNetwork::A, AdKind::rewarded, unitId, std::move(reports));
    ad_->Load({}, MobileAds::IsInitialized() ? "" : kNotInitialized);
}

bool RewardedVideo::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return ad_ && ad_->IsLoaded();
}

void RewardedVideo::Show() {
    std::shared_ptr<StandInAd> ad;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the ad alive should Reset drop it meanwhile, and lets Show run without
        // the lock that reports take in Each.
        ad = ad_;
    }
    if (ad)
        ad->Show();
}

void RewardedVideo::Reset() {
    std::shared_ptr<StandInAd> ad;
    {
        std::lock_guard lock(mutex_);
        ad = std::move(ad_);
    }
    // Outside the lock: a report in flight holds the ad's gate and then takes the lock.
    if (ad)
        ad->Dispose();
}

}  // namespace engine::networka
