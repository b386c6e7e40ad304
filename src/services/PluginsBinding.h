// The one facade through which the screens ask for advertising. A screen asks for a rewarded video with a
// bonus kind; the facade shows it through GameAds, waits for the reward or close hook and pays the bonus by
// calling back into the screen that asked, restoring sound and time. It also passes interstitial requests on
// to the frequency rule, counts displayed interstitials and keeps a waiting screen with a time-out.
#pragma once

#include <array>
#include <string>

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace Brivo {

class PluginsBinding : public engine::Behaviour {
  public:
    enum class BonusType : int { none = -1, continueGame = 0, addCoins = 1, doubleCoins = 2 };

    static PluginsBinding* Instance();

    BonusType bonusType = BonusType::none;
    std::array<std::string, 3> videoVariants{"GAME", "GAME", "GAME"};
    bool waitForVideoOrOfferWallResponse = false;
    BoardManager::Board backFromWaitingScreen = BoardManager::Board::none;
    engine::Event<> OnClickedBackInterstitialAd;

    void OnDestroy() override;

    void ShowVideo(BonusType bonus);
    bool IsVideoAvailable(BonusType bonus) const;
    bool IsAnyVideoAdAvaileable(const std::string& variant) const;
    void ShowInterstitialAd();
    void VideoWatchedWithSuccess();
    void VideoWatchingFailed();
    void VideoWatchingCanceled();
    void ShowWaitingScreen();
    void HideWaitingScreen();

    static const char* ToString(BonusType bonus);

  private:
    void Unsubscribe();
    // The failure operation of the screen that asked for `bonus`.
    void CallFailureOf(BonusType bonus);
    // One more paid video under `counter` ("ContinueRV", "AddCoinRV"): stored, and sent as a statistic.
    static void CountPaidVideo(const char* counter);
    engine::Routine WaitingScreenTimeOutCor();
    void RestoreSoundAndTime();
};

}  // namespace Brivo
