#include "services/GameAds.h"

#include "platform/core/Singleton.h"

namespace Brivo {

GameAds* GameAds::Instance() {
    return engine::Singleton<GameAds>::Get("GameAds");
}

bool GameAds::GetReloadedRewarded() const {
    return _rewardLoadedAdmob || _rewardedLoadedApplovin || isLoaderFANRewarded;
}

// TODO(#12): the settings request, the networks and the rotations; until then nothing is ever loaded, so no
// video is offered and these requests show nothing.
void GameAds::Show_RewardedVideo(int type) {
    _type = type;
}
void GameAds::MainAds_ShowInterstitial() {}
void GameAds::ShowInterstital() {}
void GameAds::LoadBanner() {}
void GameAds::DestroyBanner() {}
void GameAds::DestroyAllAds() {
    DestroyBanner();
    OnBannerHide.Invoke();
}
// TODO(#11): opens a new e-mail to the contact address of the configuration.
void GameAds::Contact() {}

}  // namespace Brivo
