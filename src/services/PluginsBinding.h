// The one facade through which the screens ask for advertising. A screen asks for a rewarded video with a
// bonus kind; the facade shows it through GameAds, waits for the reward or close hook and pays the bonus by
// calling back into the screen that asked, restoring sound and time. It also passes interstitial requests on
// to the frequency rule, counts displayed interstitials (each full-screen interstitial that closes) and keeps
// a waiting screen with a time-out.
//
// A video pays the bonus it was shown for: asking again while nothing is ready changes bonusType, never what
// the video on its way pays.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "flow/BoardManager.h"
#include "platform/ads/AdTypes.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace Brivo {

class PluginsBinding : public engine::Behaviour {
  public:
    enum class BonusType : int { none = -1, continueGame = 0, addCoins = 1, doubleCoins = 2 };

    static PluginsBinding* Instance();

    BonusType bonusType = BonusType::none;
    std::array<std::string, 3> videoVariants{"GAME", "GAME", "GAME"};
    bool waitForVideoOrOfferWallResponse = false;
    BoardManager::Board backFromWaitingScreen = BoardManager::Board::none;
    // -1 not yet known; then 1 in a debug build, else 0. The "[Zelmo] ..." lines appear only when 1.
    int _showDebugLog = -1;
    engine::Event<> OnClickedBackInterstitialAd;
    engine::Ref<engine::GameObject> editorEndGameAdTest;
    engine::Ref<engine::GameObject> debugObject;
    std::vector<engine::Ref<engine::GameObject>> objectToDisableInReview;

    // "interstitialCounter" and "playerCrashCounter" of the preferences store.
    static int interstitialCounter();
    static int playerCrashCounter();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowVideo(BonusType bonus);
    bool IsVideoAvailable(BonusType bonus) const;
    bool IsAnyVideoAdAvaileable(const std::string& variant) const;
    void ShowInterstitialAd();
    void VideoWatchedWithSuccess();
    void VideoWatchingFailed();
    void VideoWatchingCanceled();
    void InterstitialDisplayedCallback(const std::string& value);
    void InterstitialClickedCallback(const std::string& value);
    void ShowWaitingScreen();
    void HideWaitingScreen();
    void SetLocalNotification(float timeFromNowInSeconds, const std::string& message, bool clearPrevious);
    void ClearLocalNotification();
    bool IsInReview() const { return true; }
    void EditorVideoWatchedWithSuccessEvent();
    void EditorDisableAdTest();

    static const char* ToString(BonusType bonus);

  private:
    bool ShowDebugLog();
    void DebugLog(const std::string& line);
    engine::Routine StartCor();
    void Unsubscribe();
    // The failure operation of the screen that asked for `bonus`.
    void CallFailureOf(BonusType bonus);
    // One more paid video under `counter` ("ContinueRV", "AddCoinRV"): stored, and sent as a statistic.
    static void CountPaidVideo(const char* counter);
    engine::Routine WaitingScreenTimeOutCor();
    void RestoreSoundAndTime();
    // The bonus an outcome pays: that of the video shown, else the one asked for last.
    BonusType TakeOutcomeBonus();
    void HandleAdClosed(engine::AdNetwork network, engine::AdKind kind);

    BonusType shownBonus_ = BonusType::none;
};

}  // namespace Brivo
