/*
 * Builds the continue popup each time its board shows and runs its countdown. ShowBoard fills in
 * the texts and picks one of two layouts: the offer with the ring, or the statistics with the
 * no-thanks button. DisableGameOverPopup drains the ring and swaps the first layout for the second
 * when time is up. Button_Resume stops that routine and starts the video, whose outcome is handled
 * by VideoAdWatchedSuccesfull and VideoAdFailedOrCancel. showCountDown has to be set before the
 * board shows, because a build reads it and then clears it.
 */
#include "screens/ContinueGameController.h"

#include <cmath>
#include <string>

#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/CurrencyManager.h"
#include "screens/ScreenRefs.h"
#include "services/EventManager.h"
#include "services/PluginsBinding.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

constexpr float kNoThanksDelay = 1.0f;
constexpr float kNoThanksSettle = 0.5f;

void Show(const engine::Ref<GuiRectAnim>& anim) {
    if (GuiRectAnim* a = anim.get())
        a->Show();
}

void Hide(const engine::Ref<GuiRectAnim>& anim) {
    if (GuiRectAnim* a = anim.get())
        a->Hide();
}

void HideImmediately(const engine::Ref<GuiRectAnim>& anim) {
    if (GuiRectAnim* a = anim.get())
        a->HideImmediately();
}

// A missing element counts as not shown; the Show call that may follow then does nothing.
bool Shown(const engine::Ref<GuiRectAnim>& anim) {
    const GuiRectAnim* a = anim.get();
    return a && a->show;
}

}  // namespace

ContinueGameController* ContinueGameController::Instance() {
    return engine::Singleton<ContinueGameController>::Get("ContinueGameController");
}

int ContinueGameController::CompletedPercent(int parked, int total) {
    if (total <= 0)
        return 0;
    // The casts come before the division, because whole numbers would give 0 for anything short of
    // a full level. 5 of 8 gives 0.625, then 62.5, shown as 62.
    const float percent = static_cast<float>(parked) / static_cast<float>(total) * 100.0f;
    // The default rounding mode, which the game never changes, sends halves to the even neighbour (62.5 to
    // 62, 87.5 to 88).
    return static_cast<int>(std::nearbyint(percent));
}

void ContinueGameController::Awake() {
    if (BoardManager* boards = BoardManager::Instance()) {
        boards->OnBoardShow.Add(this, &ContinueGameController::HandleBoardShow);
        boards->OnBoardHide.Add(this, &ContinueGameController::HandleBoardHide);
    }
    HideImmediately(continueButton);
    HideImmediately(statsPanel);
    HideImmediately(timerCircle);
    HideImmediately(noThanxButton);
}

void ContinueGameController::OnDestroy() {
    if (BoardManager* boards = engine::Singleton<BoardManager>::Get("BoardManager", false)) {
        boards->OnBoardShow.Remove(this, &ContinueGameController::HandleBoardShow);
        boards->OnBoardHide.Remove(this, &ContinueGameController::HandleBoardHide);
    }
}

void ContinueGameController::HandleBoardShow(Board board) {
    if (board == Board::continueGamePopup)
        ShowBoard();
}

void ContinueGameController::HandleBoardHide(Board board) {
    if (board != Board::continueGamePopup)
        return;
    // The countdown is not stopped here. It may run on behind the closed popup, where its own
    // board checks keep it from showing any element again.
    Hide(noThanxButton);
    Hide(continueButton);
    Hide(statsPanel);
    Hide(timerCircle);
}

void ContinueGameController::ShowBoard() {
    const int chunk = LevelManager::currentLevelChunkID;
    // The chunk index equals the number of platforms already finished: at chunk 2, markers 0 and 1
    // are lit and the rest are dark.
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (engine::Image* marker = chunks[i].get())
            marker->SetEnabled(static_cast<int>(i) < chunk);

    const CarsCannon* cannon = engine::Singleton<CarsCannon>::Get("CarsCannon", false);
    const ScenePrefabsManager* layout =
        engine::Singleton<ScenePrefabsManager>::Get("ScenePrefabsManager", false);
    const int parked = cannon ? cannon->GetParkedCars() : 0;
    const int total = layout ? layout->GetCarsAmountInAllPlatform() : 0;
    percent_ = CompletedPercent(parked, total);
    SetText(parkedTxt, "Completed " + std::to_string(percent_) + "%");
    SetText(levelTxt,
            "Level " + std::to_string(LevelManager::ShownLevelNumber(LevelManager::currentLevelID())));

    if (showCountDown && chunk > 0) {
        OfferContinue();
    } else {
        HideImmediately(continueButton);
        HideImmediately(timerCircle);
        Show(statsPanel);
        // The flag can still be set here only at chunk 0, where no continue is offered; the button
        // then waits one second. Without the flag it shows at once.
        if (showCountDown)
            RestartRoutine("ShowNoThanxButtonCor", ShowNoThanxButtonCor());
        else
            Show(noThanxButton);
    }

    const CurrencyManager* currency = CurrencyManager::Instance();
    SetText(parkedCarsValue, std::to_string(parked));
    SetText(missesValue, std::to_string(currency ? static_cast<int>(currency->currentMisses) : 0));
    SetText(coinsValue, std::to_string(currency ? static_cast<int>(currency->currentCoins) : 0));
    // Cleared last, since both tests above read it. The next build makes an offer only if the flag
    // is set again.
    showCountDown = false;
}

// Shared by a new popup and a failed video, so in both cases the countdown starts again from the
// full duration.
void ContinueGameController::OfferContinue() {
    // One countdown at a time: a new one replaces a running one, so the ring never shows two clocks.
    RestartRoutine("DisableGameOverPopup", DisableGameOverPopup());
    Show(continueButton);
    Show(timerCircle);
    Hide(statsPanel);
}

engine::Routine ContinueGameController::ShowNoThanxButtonCor() {
    co_await engine::WaitForSecondsRealtime(kNoThanksDelay);
    // The popup may have closed during the wait, and the button must not appear over another
    // board.
    if (BoardManager::IsCurrent(Board::continueGamePopup))
        Show(noThanxButton);
    co_await engine::WaitForSeconds(kNoThanksSettle);
}

engine::Routine ContinueGameController::DisableGameOverPopup() {
    gameoverDuration = kCountdownSeconds;
    startTime = engine::Time::unscaledTime();
    endTime = startTime + gameoverDuration;
    engine::Image* ring = gameoverPopupTimer.get();
    if (ring) {
        ring->fillAmount = 1;
        ring->SetEnabled(true);
    }
    while (true) {
        // Taken from the clock and not summed up per frame, so a slow frame cannot stretch the
        // countdown. 4 seconds in, the fill is 1 - 4 / 10 = 0.6, already below the no-thanks limit
        // of 0.7.
        const float fill = 1 - (engine::Time::unscaledTime() - startTime) / gameoverDuration;
        if (engine::Image* r = gameoverPopupTimer.get())
            r->fillAmount = fill;
        if (!Shown(noThanxButton) && fill < kNoThanksFill &&
            BoardManager::IsCurrent(Board::continueGamePopup))
            Show(noThanxButton);
        co_await engine::NextFrame();
        if (engine::Time::unscaledTime() >= endTime)
            break;
    }
    // The offer has run out; the run stays lost and the player restarts. A popup that has been covered
    // meanwhile is built anew when it comes back.
    if (engine::Image* r = gameoverPopupTimer.get())
        r->SetEnabled(false);
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        co_return;
    Hide(continueButton);
    Show(statsPanel);
    Hide(timerCircle);
    Show(noThanxButton);
}

// Stops the clock without touching the panels. The two buttons leave the ring where it stood; a
// watched video refills it.
void ContinueGameController::StopTimer(bool reset) {
    StopRoutine("DisableGameOverPopup");
    if (reset)
        if (engine::Image* ring = gameoverPopupTimer.get())
            ring->fillAmount = 1;
}

void ContinueGameController::Button_Resume() {
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        return;
    PluginsBinding* plugins = PluginsBinding::Instance();
    // A video that went away since the offer would leave the countdown stopped with nothing to come: the
    // press is refused and the countdown runs on.
    if (!plugins || !plugins->IsVideoAvailable(PluginsBinding::BonusType::continueGame))
        return;
    StopTimer(false);
    plugins->ShowVideo(PluginsBinding::BonusType::continueGame);
}

void ContinueGameController::Button_Restart() {
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        return;
    // Stopped first, so that the countdown cannot run out and swap the panels while the restart is
    // under way.
    StopTimer(false);
    if (GameManager* game = GameManager::Instance())
        game->ReloadLevelAfterGameOver(restartLevelDelay);
    if (PluginsBinding* plugins = PluginsBinding::Instance())
        plugins->ShowInterstitialAd();
    if (EventManager* events = EventManager::Instance())
        events->TrackEvent(EventManager::Event::level_end);
}

// There is no board check here, unlike in the failure handler: a watched video continues the run
// whichever board is current.
void ContinueGameController::VideoAdWatchedSuccesfull() {
    if (GameManager* game = GameManager::Instance())
        game->ContinueLevelAfterGameOver();
    StopTimer(true);
}

void ContinueGameController::VideoAdFailedOrCancel() {
    // A failure reported after the popup has closed changes nothing.
    if (!BoardManager::IsCurrent(Board::continueGamePopup))
        return;
    // OfferContinue does not read this flag. It is kept for the next build of the popup, which
    // will then offer the continue again.
    showCountDown = true;
    OfferContinue();
}

}  // namespace Brivo
