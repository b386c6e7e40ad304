// Stand-in advertising network C: banner views, interstitials and rewarded videos, each an object made from
// a placement id, registered with a scene object, given its callbacks and then loaded. Callbacks come on
// network C's report thread: loaded, failed (with an error text), impression logged (the ad is on screen),
// clicked and, for interstitials and rewarded videos, closed. Set the callbacks before LoadAd. Any thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class GameObject;
class StandInAd;

namespace networkc {

enum class AdSize { BANNER_HEIGHT_50 };
enum class AdPosition { TOP, BOTTOM };

struct Callbacks {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failed;
    std::function<void()> impression;
    std::function<void()> clicked;
    // Interstitials and rewarded videos.
    std::function<void()> closed;
};

// What the three kinds share.
class AdObject {
  public:
    virtual ~AdObject();
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;

    Callbacks callbacks;

    // The scene object the ad belongs to; an ad that was never registered fails to load.
    void Register(GameObject* object);
    void LoadAd();
    bool IsLoaded() const;
    // False once disposed.
    bool IsValid() const;
    void Dispose();

  protected:
    AdObject(int kind, std::string placementId);
    bool ShowAd(bool top);

  private:
    std::shared_ptr<StandInAd> Ad() const;

    const int kind_;
    const std::string placement_;
    std::atomic<bool> registered_{false};
    std::atomic<bool> disposed_{false};
    mutable std::mutex mutex_;
    std::shared_ptr<StandInAd> ad_;
};

class AdView final : public AdObject {
  public:
    AdView(std::string placementId, AdSize size);
    // False when nothing is loaded.
    bool Show(AdPosition position) { return ShowAd(position == AdPosition::TOP); }
};

class InterstitialAd final : public AdObject {
  public:
    explicit InterstitialAd(std::string placementId);
    bool Show() { return ShowAd(false); }
};

class RewardedVideoAd final : public AdObject {
  public:
    explicit RewardedVideoAd(std::string placementId);
    bool Show() { return ShowAd(false); }
};

}  // namespace networkc
}  // namespace engine
