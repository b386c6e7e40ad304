#include "services/PluginsBinding.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "services/EventManager.h"
#include "services/GameAds.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;
constexpr float kWaitingScreenTimeOut = 10.0f;

}  // namespace

PluginsBinding* PluginsBinding::Instance() {
    return engine::Singleton<PluginsBinding>::Get("PluginsBinding");
}

const char* PluginsBinding::ToString(BonusType bonus) {
    switch (bonus) {
        case BonusType::none:
            return "none";
        case BonusType::continueGame:
            return "continueGame";
        case BonusType::addCoins:
            return "addCoins";
        case BonusType::doubleCoins:
            return "doubleCoins";
    }
    return "unknown";
}

bool PluginsBinding::IsAnyVideoAdAvaileable(const std::string&) const {
    const GameAds* ads = GameAds::Instance();
    return ads && ads->GetReloadedRewarded();
}

bool PluginsBinding::IsVideoAvailable(BonusType bonus) const {
    const int index = static_cast<int>(bonus);
    if (index < 0 || index >= static_cast<int>(videoVariants.size()))
        return false;
    return IsAnyVideoAdAvaileable(videoVariants[index]);
}

void PluginsBinding::ShowVideo(BonusType bonus) {
    waitForVideoOrOfferWallResponse = false;
    bonusType = bonus;
    GameAds* ads = GameAds::Instance();
    if (!ads || !ads->GetReloadedRewarded())
        return;
    ads->Show_RewardedVideo(1);
    GameAds::OnWatchVideoGiftEvent.Add(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Add(this, &PluginsBinding::VideoWatchingFailed);
}

void PluginsBinding::ShowInterstitialAd() {
    if (GameAds* ads = GameAds::Instance())
        ads->MainAds_ShowInterstitial();
}

void PluginsBinding::RestoreSoundAndTime() {
    engine::AudioSystem::SetGlobalVolume(1);
    engine::Time::SetTimeScale(1);
}

void PluginsBinding::VideoWatchedWithSuccess() {
    GameAds::OnWatchVideoGiftEvent.Remove(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Remove(this, &PluginsBinding::VideoWatchingFailed);
    HideWaitingScreen();
    RestoreSoundAndTime();
    // TODO(#13, #14): pay the bonus into the screen that asked (continue popup, shop, result screen), and
    // TODO(#11): count and send "ContinueRV" / "AddCoinRV", refresh the banner 2 s later.
    waitForVideoOrOfferWallResponse = false;
    bonusType = BonusType::none;
    if (EventManager* events = EventManager::Instance())
        events->TrackAdWatchEvent(EventManager::ActionType::finished, EventManager::Ad_Type::rewarded);
}

void PluginsBinding::VideoWatchingFailed() {
    GameAds::OnWatchVideoGiftEvent.Remove(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Remove(this, &PluginsBinding::VideoWatchingFailed);
    // TODO(#13, #14): the failure operation of the screen that asked.
    bonusType = BonusType::none;
    HideWaitingScreen();
    RestoreSoundAndTime();
    waitForVideoOrOfferWallResponse = false;
}

void PluginsBinding::VideoWatchingCanceled() {
    HideWaitingScreen();
    RestoreSoundAndTime();
    // TODO(#13): continueGame and doubleCoins call their screen's failure operation.
    waitForVideoOrOfferWallResponse = false;
    bonusType = BonusType::none;
    if (EventManager* events = EventManager::Instance())
        events->TrackAdWatchEvent(EventManager::ActionType::quit, EventManager::Ad_Type::rewarded);
}

void PluginsBinding::ShowWaitingScreen() {
    BoardManager* boards = BoardManager::Instance();
    if (!boards)
        return;
    backFromWaitingScreen = boards->CurrentBoard();
    boards->ShowBoard(Board::waitForPM);
    RestartRoutine("WaitingScreenTimeOut", WaitingScreenTimeOutCor());
}

void PluginsBinding::HideWaitingScreen() {
    StopRoutine("WaitingScreenTimeOut");
    BoardManager* boards = BoardManager::Instance();
    if (boards && boards->CurrentBoardIs(Board::waitForPM))
        boards->ShowBoard(backFromWaitingScreen);
}

engine::Routine PluginsBinding::WaitingScreenTimeOutCor() {
    co_await engine::WaitForSecondsRealtime(kWaitingScreenTimeOut);
    BoardManager* boards = BoardManager::Instance();
    if (!boards || !boards->CurrentBoardIs(Board::waitForPM))
        co_return;
    HideWaitingScreen();
    // TODO(#13, #14): shop -> ShopManager.VideoAdFailedOrCancel, continueGamePopup ->
    // ContinueGameController.VideoAdFailedOrCancel, by the board now shown.
}

}  // namespace Brivo
