// Stand-in advertising network A: an initialisation with an application id, banner views and interstitials
// made from a unit id, and one shared rewarded-video object. Every load takes a fresh AdRequest. Reports
// come on network A's report thread, through the handlers set before the load.
//
// A banner view shows its ad as soon as it has loaded, full width at the top or bottom edge. A rewarded video
// reports, in this order: loaded (or failed to load, with a message), opening, started, rewarded (once it has
// played to its end), closed; a tap on an ad reports leaving the application.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class StandInAd;

namespace networka {

class MobileAds {
  public:
    // Whether the app pauses while in the background on iOS; kept, without effect here.
    static void SetiOSAppPauseOnBackground(bool pause);
    static bool iOSAppPauseOnBackground();
    // Loads fail until the network is initialised with a non-empty application id.
    static void Initialize(const std::string& appId);
    static bool IsInitialized();
};

struct AdRequest {
    // The id under which a simulator registers as a test device.
    static constexpr const char* kSimulator = "SIMULATOR";

    std::vector<std::string> testDevices;

    AdRequest& AddTestDevice(std::string device) {
        testDevices.push_back(std::move(device));
        return *this;
    }
};

enum class AdPosition { Top, Bottom };

struct AdSize {
    // The smart banner: the screen's full width.
    static AdSize SmartBanner() { return {}; }
    bool fullWidth = true;
};

struct AdHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

class BannerView {
  public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    // Destroys.
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void SetHandlers(AdHandlers handlers);
    void LoadAd(const AdRequest& request);
    void Destroy();
    AdPosition position() const { return position_; }

  private:
    const std::string unit_;
    const AdPosition position_;
    AdHandlers handlers_;
    std::shared_ptr<StandInAd> ad_;
};

class InterstitialAd {
  public:
    explicit InterstitialAd(std::string unitId);
    // Destroys.
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void SetHandlers(AdHandlers handlers);
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    void Show();
    void Destroy();

  private:
    const std::string unit_;
    AdHandlers handlers_;
    std::shared_ptr<StandInAd> ad_;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct RewardedHandlers {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> started;
    std::function<void(const Reward& reward)> rewarded;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

// The one rewarded-video object of the network; any thread.
class RewardedVideo {
  public:
    static RewardedVideo& Shared();

    // Handlers of one owner; Unsubscribe returns once none of them runs any more.
    void Subscribe(const void* owner, RewardedHandlers handlers);
    void Unsubscribe(const void* owner);
    // Does nothing while a video is loading or loaded.
    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const;
    void Show();

    // Forgets the ad (AdNetworks::Shutdown).
    void Reset();

  private:
    RewardedVideo() = default;
    // Calls `call` with each owner's handlers, on the report thread.
    void Each(const std::function<void(const RewardedHandlers&)>& call);

    mutable std::recursive_mutex mutex_;
    std::vector<std::pair<const void*, RewardedHandlers>> subscribers_;
    std::shared_ptr<StandInAd> ad_;
};

}  // namespace networka
}  // namespace engine
