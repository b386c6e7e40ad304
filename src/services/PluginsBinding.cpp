/*
 * Carries a rewarded request from ShowVideo through GameAds to its reward or close hook. Both
 * outcomes detach the handlers, settle which bonus is meant, leave the waiting screen, restore
 * sound and time, and then call the screen concerned. Two fields hold the bonus: bonusType for the
 * last request, shownBonus_ for the last video shown. Interstitials go another way: requests pass
 * straight to GameAds, and closings come back through the AdPresenter event to be counted. The
 * waiting screen has its own time-out, which an outcome stops.
 */
#include "services/PluginsBinding.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "platform/ads/AdPresenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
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
constexpr float kReviewHideDelay = 0.1f;
constexpr int kInterstitialEventEvery = 10;

// Scene references may be unset or their objects gone, so an empty one is skipped.
void Hide(const engine::Ref<engine::GameObject>& object) {
    if (engine::GameObject* o = object.get())
        o->SetActive(false);
}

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
    // Reached for a number cast to BonusType that matches no enumerator.
    return "unknown";
}

// The variant plays no part in the answer: one readiness check in GameAds stands for all of them.
// Without a GameAds instance the answer is false.
bool PluginsBinding::IsAnyVideoAdAvaileable(const std::string&) const {
    const GameAds* ads = GameAds::Instance();
    return ads && ads->GetReloadedRewarded();
}

bool PluginsBinding::IsVideoAvailable(BonusType bonus) const {
    // The enumerators double as indices into videoVariants: continueGame, addCoins and doubleCoins
    // are 0, 1 and 2, while none is -1 and is refused by the range check. A new bonus kind needs
    // an entry in the array too.
    const int index = static_cast<int>(bonus);
    if (index < 0 || index >= static_cast<int>(videoVariants.size()))
        return false;
    return IsAnyVideoAdAvaileable(videoVariants[index]);
}

int PluginsBinding::interstitialCounter() {
    return engine::Prefs::GetInt("interstitialCounter");
}

int PluginsBinding::playerCrashCounter() {
    return engine::Prefs::GetInt("playerCrashCounter");
}

void PluginsBinding::Awake() {
    Hide(debugObject);
    Hide(editorEndGameAdTest);
}

void PluginsBinding::Start() {
    // Paired with the Remove in OnDestroy; a change to one needs the same change to the other.
    engine::AdPresenter::Closed().Add(this, &PluginsBinding::HandleAdClosed);
    StartRoutine("Start", StartCor());
}

engine::Routine PluginsBinding::StartCor() {
    // Two waits of 0.1 s, so the objects are hidden about 0.2 s after start, in real time and so
    // whatever the time scale is.
    co_await engine::WaitForSecondsRealtime(kReviewHideDelay);
    co_await engine::WaitForSecondsRealtime(kReviewHideDelay);
    for (const engine::Ref<engine::GameObject>& object : objectToDisableInReview)
        Hide(object);
    co_await engine::NextFrame();
}

bool PluginsBinding::ShowDebugLog() {
    // The build kind is asked for once; later calls use the cached 0 or 1.
    if (_showDebugLog == -1)
        _showDebugLog = engine::OperatingSystem::IsDebugBuild() ? 1 : 0;
    return _showDebugLog == 1;
}

void PluginsBinding::DebugLog(const std::string& line) {
    if (ShowDebugLog())
        engine::Log::Error(line);
}

void PluginsBinding::ShowVideo(BonusType bonus) {
    if (ShowDebugLog()) {
        const int index = static_cast<int>(bonus);
        const bool known = index >= 0 && index < static_cast<int>(videoVariants.size());
        DebugLog(std::string("[Zelmo] ShowVideo ::: bonus = ") + ToString(bonus) +
                 ", variant = " + (known ? videoVariants[static_cast<std::size_t>(index)] : std::string()));
    }
    waitForVideoOrOfferWallResponse = false;
    // Set before the readiness test, so a request that cannot be served still changes bonusType.
    // The early return below leaves shownBonus_ and the attached handlers alone, which lets a
    // video already on its way finish normally.
    bonusType = bonus;
    GameAds* ads = GameAds::Instance();
    if (!ads || !ads->GetReloadedRewarded())
        return;
    // Changes only when a video was really shown; after a refusal the bonus of the earlier video,
    // if any, stays in place.
    if (ads->Show_RewardedVideo(1))
        shownBonus_ = bonus;
    // One pair of handlers whatever was asked before: a pair left by an earlier request would hear the same
    // reward again.
    Unsubscribe();
    GameAds::OnWatchVideoGiftEvent.Add(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Add(this, &PluginsBinding::VideoWatchingFailed);
}

PluginsBinding::BonusType PluginsBinding::TakeOutcomeBonus() {
    // Example: a video is shown for continueGame, then addCoins is asked for while nothing is
    // ready. bonusType is now addCoins but shownBonus_ is still continueGame, so continueGame is
    // paid. bonusType decides when shownBonus_ is none, as when the editor test calls the success
    // path directly.
    const BonusType bonus = shownBonus_ != BonusType::none ? shownBonus_ : bonusType;
    // Cleared on taking, so that the next outcome cannot pay this video's bonus again.
    shownBonus_ = BonusType::none;
    return bonus;
}

// Also called when no handler may be attached, as before the first video or on destruction. Both
// hooks are static and outlive this object, so its handlers must be removed before it goes.
void PluginsBinding::Unsubscribe() {
    GameAds::OnWatchVideoGiftEvent.Remove(this, &PluginsBinding::VideoWatchedWithSuccess);
    GameAds::OnWatchVideoGiftCloseEvent.Remove(this, &PluginsBinding::VideoWatchingFailed);
}

void PluginsBinding::OnDestroy() {
    Unsubscribe();
    engine::AdPresenter::Closed().Remove(this, &PluginsBinding::HandleAdClosed);
}

void PluginsBinding::ShowInterstitialAd() {
    if (GameAds* ads = GameAds::Instance())
        ads->MainAds_ShowInterstitial();
}

// Sets both to 1 rather than to earlier values, so a volume or time scale that differed before the
// video is not brought back.
void PluginsBinding::RestoreSoundAndTime() {
    engine::AudioSystem::SetGlobalVolume(1);
    engine::Time::SetTimeScale(1);
}

void PluginsBinding::VideoWatchedWithSuccess() {
    // Detached first: a further report is not heard until ShowVideo attaches the handlers again.
    Unsubscribe();
    const BonusType bonus = TakeOutcomeBonus();
    DebugLog(std::string("[Zelmo] VideoWatchedWithSuccess ::: bonusType = ") + ToString(bonus));
    // Also stops the time-out, which could otherwise tell the screen of a failure after its bonus
    // was paid.
    HideWaitingScreen();
    RestoreSoundAndTime();
    switch (bonus) {
        case BonusType::continueGame:
            if (ContinueGameController* popup = ContinueGameController::Instance())
                popup->VideoAdWatchedSuccesfull();
            // Outside the instance check, so the video is counted even when the popup no longer
            // exists.
            CountPaidVideo("ContinueRV");
            break;
        case BonusType::addCoins:
            if (ShopManager* shop = ShopManager::Instance())
                shop->AddCoinsForVideo();
            CountPaidVideo("AddCoinRV");
            break;
        // Unlike the other two kinds, this one keeps no counter and sends no statistic.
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

// Uploads the running total, not an increment. If the upload of 4 is dropped before the login, the
// next video stores and sends 5, which includes the missed one.
void PluginsBinding::CountPaidVideo(const char* counter) {
    const int count = engine::Prefs::GetInt(counter) + 1;
    engine::Prefs::SetInt(counter, count);
    engine::Prefs::Save();
    if (PlayfabManager* statistics = PlayfabManager::instance())
        statistics->SavePlayerData(counter, count);
}

void PluginsBinding::VideoWatchingFailed() {
    Unsubscribe();
    const BonusType bonus = TakeOutcomeBonus();
    DebugLog(std::string("[Zelmo] VideoWatchingFailed ") + ToString(bonus));
    // The waiting screen goes first, so that the screen that asked is current again when it hears.
    HideWaitingScreen();
    RestoreSoundAndTime();
    CallFailureOf(bonus);
    bonusType = BonusType::none;
    waitForVideoOrOfferWallResponse = false;
}

void PluginsBinding::VideoWatchingCanceled() {
    DebugLog(std::string("[Zelmo] VideoWatchingCanceled ") + ToString(bonusType));
    HideWaitingScreen();
    RestoreSoundAndTime();
    // The shop is not told of a cancelled video; the other kinds reach the failure operation of
    // their screen.
    if (bonusType != BonusType::addCoins)
        CallFailureOf(bonusType);
    waitForVideoOrOfferWallResponse = false;
    bonusType = BonusType::none;
    if (EventManager* events = EventManager::Instance())
        events->TrackAdWatchEvent(EventManager::ActionType::quit, EventManager::Ad_Type::rewarded);
}

// Runs when an interstitial closes, through HandleAdClosed. The string is not used, and the count
// is kept in the store, so it goes on across runs.
void PluginsBinding::InterstitialDisplayedCallback(const std::string&) {
    engine::AudioSystem::SetGlobalVolume(1);
    const int count = engine::Prefs::GetInt("interstitialCounter") + 1;
    engine::Prefs::SetInt("interstitialCounter", count);
    engine::Prefs::Save();
    // The event goes out at counts 10, 20, 30 and so on; a count of 11 is stored without one.
    if (count % kInterstitialEventEvery == 0)
        if (EventManager* events = EventManager::Instance())
            events->TrackAdWatchEvent(EventManager::ActionType::finished,
                                      EventManager::Ad_Type::interstitial);
}

void PluginsBinding::InterstitialClickedCallback(const std::string&) {
    engine::AudioSystem::SetGlobalVolume(1);
    OnClickedBackInterstitialAd.Invoke();
}

// A closed rewarded video is ignored here, since its outcome comes through the GameAds hooks;
// counting it would inflate the interstitial counter.
void PluginsBinding::HandleAdClosed(engine::AdNetwork network, engine::AdKind kind) {
    if (kind == engine::AdKind::interstitial)
        InterstitialDisplayedCallback(engine::ToString(network));
}

// Schedules nothing: the result is one log line, and with the debug log off it returns before
// computing the time.
void PluginsBinding::SetLocalNotification(float timeFromNowInSeconds, const std::string& message, bool) {
    if (!ShowDebugLog())
        return;
    const auto due =
        std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                               std::chrono::duration<double>(timeFromNowInSeconds));
    const std::time_t dueTime = std::chrono::system_clock::to_time_t(due);
    std::tm local{};
    // Fills the caller's own structure, whereas localtime returns a shared one that another call
    // may overwrite.
    localtime_r(&dueTime, &local);
    std::ostringstream line;
    line << "[Zelmo] .....PluginManager.ScheduleGameNotification: timeFromNowInSeconds = "
         << timeFromNowInSeconds << ", " << std::put_time(&local, "%Y-%m-%d %H:%M:%S")
         << ", message = " << message << ", PM is ready: ";
    DebugLog(line.str());
}

void PluginsBinding::ClearLocalNotification() {
    DebugLog("[Zelmo] .....ClearLocalNotification");
}

void PluginsBinding::EditorVideoWatchedWithSuccessEvent() {
    // Stops game time as a running ad might; the success path then sets the scale back to 1, so a
    // test exercises that step too.
    engine::Time::SetTimeScale(0);
    VideoWatchedWithSuccess();
}

void PluginsBinding::EditorDisableAdTest() {
    Hide(editorEndGameAdTest);
}

void PluginsBinding::ShowWaitingScreen() {
    BoardManager* boards = BoardManager::Instance();
    if (!boards)
        return;
    // Must be read before the waiting board is shown, or the board to return to would be the
    // waiting board itself.
    backFromWaitingScreen = boards->CurrentBoard();
    boards->ShowBoard(Board::waitForPM);
    // Restarted, so a new showing gets the full 10 seconds and not the rest of an earlier wait.
    RestartRoutine("WaitingScreenTimeOut", WaitingScreenTimeOutCor());
}

void PluginsBinding::HideWaitingScreen() {
    StopRoutine("WaitingScreenTimeOut");
    BoardManager* boards = BoardManager::Instance();
    // Goes back only if the waiting board is still current; if another board has replaced it, that
    // one stays. Outcomes may therefore call this even when no waiting screen was shown.
    if (boards && boards->CurrentBoardIs(Board::waitForPM))
        boards->ShowBoard(backFromWaitingScreen);
}

engine::Routine PluginsBinding::WaitingScreenTimeOutCor() {
    // Real time, so the wait also runs out while the time scale is 0.
    co_await engine::WaitForSecondsRealtime(kWaitingScreenTimeOut);
    BoardManager* boards = BoardManager::Instance();
    if (!boards || !boards->CurrentBoardIs(Board::waitForPM))
        co_return;
    // Hidden before the checks below, because they look at the restored board. If the wait began
    // on the shop, the shop is current again and hears of the failure; a board other than these
    // two gets no call.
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

// A screen whose instance no longer exists is passed over, and none calls nobody.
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
