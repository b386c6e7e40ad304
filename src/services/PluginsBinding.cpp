#include "services/PluginsBinding.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "screens/ContinueGameController.h"
#include "screens/ResultScreenController.h"
#include "screens/ShopManager.h"
#include "services/BannerController.h"
#include "services/EventManager.h"
#include "services/GameAds.h"
#include "services/PlayfabManager.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;
constexpr float kWaitingScreenTimeOut = 10.0f;
constexpr float kBannerRefreshDelay = 2.0f;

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
    // One pair of handlers whatever was asked before: a pair left by an earlier request would hear the same
    // reward again.
    Unsubscribe();
    GameAds::OnWatchVideoGiftEvent.Add(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Add(this, &PluginsBinding::VideoWatchingFailed);
}

void PluginsBinding::Unsubscribe() {
    GameAds::OnWatchVideoGiftEvent.Remove(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Remove(this, &PluginsBinding::VideoWatchingFailed);
}

void PluginsBinding::OnDestroy() {
    Unsubscribe();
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
    Unsubscribe();
    HideWaitingScreen();
    RestoreSoundAndTime();
    switch (bonusType) {
        case BonusType::continueGame:
            if (ContinueGameController* popup = ContinueGameController::Instance())
                popup->VideoAdWatchedSuccesfull();
            CountPaidVideo("ContinueRV");
            break;
        case BonusType::addCoins:
            if (ShopManager* shop = ShopManager::Instance())
                shop->AddCoinsForVideo();
            CountPaidVideo("AddCoinRV");
            break;
        case BonusType::doubleCoins:
            if (ResultScreenController* result = ResultScreenController::Instance())
                result->DoubleCoinsSuccess();
            break;
        case BonusType::none:
            break;
    }
    if (BannerController* banner = BannerController::Instance())
        banner->RefreshBanner(kBannerRefreshDelay);
    waitForVideoOrOfferWallResponse = false;
    bonusType = BonusType::none;
    if (EventManager* events = EventManager::Instance())
        events->TrackAdWatchEvent(EventManager::ActionType::finished, EventManager::Ad_Type::rewarded);
}

void PluginsBinding::CountPaidVideo(const char* counter) {
    const int count = engine::Prefs::GetInt(counter) + 1;
    engine::Prefs::SetInt(counter, count);
    engine::Prefs::Save();
    if (PlayfabManager* statistics = PlayfabManager::instance())
        statistics->SavePlayerData(counter, count);
}

void PluginsBinding::VideoWatchingFailed() {
    Unsubscribe();
    // The waiting screen goes first, so that the screen that asked is current again when it hears.
    HideWaitingScreen();
    RestoreSoundAndTime();
    CallFailureOf(bonusType);
    bonusType = BonusType::none;
    waitForVideoOrOfferWallResponse = false;
}

void PluginsBinding::VideoWatchingCanceled() {
    HideWaitingScreen();
    RestoreSoundAndTime();
    if (bonusType != BonusType::addCoins)
        CallFailureOf(bonusType);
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
    // By the board now shown.
    if (boards->CurrentBoardIs(Board::shop)) {
        if (ShopManager* shop = ShopManager::Instance())
            shop->VideoAdFailedOrCancel();
    } else if (boards->CurrentBoardIs(Board::continueGamePopup)) {
        if (ContinueGameController* popup = ContinueGameController::Instance())
            popup->VideoAdFailedOrCancel();
    }
}

void PluginsBinding::CallFailureOf(BonusType bonus) {
    switch (bonus) {
        case BonusType::continueGame:
            if (ContinueGameController* popup = ContinueGameController::Instance())
                popup->VideoAdFailedOrCancel();
            break;
        case BonusType::addCoins:
            if (ShopManager* shop = ShopManager::Instance())
                shop->VideoAdFailedOrCancel();
            break;
        case BonusType::doubleCoins:
            if (ResultScreenController* result = ResultScreenController::Instance())
                result->VideoAdFailedOrCancel();
            break;
        case BonusType::none:
            break;
    }
}

}  // namespace Brivo
