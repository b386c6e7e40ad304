// What the network A adapter reports to the ad mediation. Called on the thread where network A's report
// arrived; the mediation moves what reaches the screens to the main thread.
#pragma once

namespace Brivo {

class IAdsListener {
  public:
    virtual ~IAdsListener() = default;
    virtual void OnWatchEndRewardedAds() = 0;
    virtual void OnRewardedAdsLoaded() = 0;
    virtual void HandleRewardBasedVideoClosed() = 0;
    virtual void OnGoogleAdmodBannerLoad() = 0;
    virtual void OnGoogleAdmodBannerLoadFail() = 0;
};

}  // namespace Brivo
