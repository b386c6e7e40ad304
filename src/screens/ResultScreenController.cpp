/*
 * Runs the screen shown after a won level, from its first text to the press of the next button.
 * Show starts one ShowCor sequence, which fills the texts, opens the board, waits in steps and
 * then starts the count in ResultScreenAnim. Board events bound in Start reach the two handlers,
 * and the show handler picks the double-coins offer or the new-item panel by comparing the balance
 * with CoinTrigger. The flags doubleCoinsPending_ and doubleCoinsPaid_ carry one offer from the
 * button press to the video's result, and Show clears both for each new result.
 */
#include "screens/ResultScreenController.h"

#include <limits>
#include <string>

#include "cars/CarsCannon.h"
#include "flow/GameManager.h"
#include "flow/GuiRectAnim.h"
#include "flow/LevelManager.h"
#include "level/ScenePrefabsManager.h"
#include "platform/core/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"
#include "screens/RateMeController.h"
#include "screens/ResultPageParticleController.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ScreenRefs.h"
#include "screens/ShopManager.h"
#include "services/PlayfabManager.h"
#include "services/PluginsBinding.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

// Real-time seconds. The first three add up: the win sound and the count start 0.1 + 0.5 + 0.75 =
// 1.35 s after the board is shown.
constexpr float kBoardShownWait = 0.1f;
constexpr float kRateMeWait = 0.5f;
constexpr float kIndicatorsWait = 0.75f;
constexpr float kVideoFailedWait = 1.0f;

// Reads as 0 without a currency manager, so the balance then counts as below any positive trigger.
int Balance() {
    const CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? static_cast<int>(currency->coinsValue) : 0;
}

int RunCoins() {
    const CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? static_cast<int>(currency->currentCoins) : 0;
}

}  // namespace

ResultScreenController* ResultScreenController::Instance() {
    return engine::Singleton<ResultScreenController>::Get("ResultScreenController");
}

int ResultScreenController::CoinTrigger() {
    // With no shop nothing can be bought.
    ShopManager* shop = ShopManager::Instance();
    return shop ? shop->GetCoinValueTriggerToOpenShop() : std::numeric_limits<int>::max();
}

// Strictly below: with a trigger of 500, a balance of 499 gets the offer and one of 500 already
// gets the new-item panel.
bool ResultScreenController::BalanceBelowTrigger() {
    return Balance() < CoinTrigger();
}

void ResultScreenController::Start() {
    if (BoardManager* boards = BoardManager::Instance()) {
        boards->OnBoardHide.Add(this, &ResultScreenController::HandleBoardHide);
        boards->OnBoardShow.Add(this, &ResultScreenController::HandleBoardShow);
    }
}

// Mirrors the two adds of Start, so the events don't keep pointing at a destroyed screen. A null
// manager is accepted here and leaves nothing to remove.
void ResultScreenController::OnDestroy() {
    if (BoardManager* boards = engine::Singleton<BoardManager>::Get("BoardManager", false)) {
        boards->OnBoardHide.Remove(this, &ResultScreenController::HandleBoardHide);
        boards->OnBoardShow.Remove(this, &ResultScreenController::HandleBoardShow);
    }
}

// The show flag stays set until the result board hides, so a second call in between starts no
// second sequence. The offer flags are cleared before the routine starts, because a paid flag left
// from the last result would suppress the new offer, and a pending one would let an old reward pay
// into it.
void ResultScreenController::Show() {
    if (BoardManager::IsCurrent(Board::resultScreen) || show)
        return;
    show = true;
    doubleCoinsPending_ = false;
    doubleCoinsPaid_ = false;
    StartRoutine("ShowCor", ShowCor());
}

// Only prepares the panel; the code that opens it decides by the balance. An id outside the shop's
// sprite list gives a null sprite, which replaces the previous picture.
void ResultScreenController::InitNewItem(int itemID) {
    showNewItem = true;
    newItemID = itemID;
    const ShopManager* shop = ShopManager::Instance();
    if (engine::Image* image = newItemImage.get(); image && shop)
        image->sprite = shop->GetItemSprite(itemID);
}

// The unlocked cars are refreshed first, because CoinTrigger reads them when the board comes up.
// The texts are written before the board is shown, so it doesn't open with the numbers of the last
// level.
engine::Routine ResultScreenController::ShowCor() {
    if (ShopManager* shop = ShopManager::Instance())
        shop->UpdateUnlockedItems();
    const long long level = LevelManager::ShownLevelNumber(LevelManager::currentLevelID());
    if (ResultScreenAnim* anim = resultScreenAnim.get())
        SetText(anim->coinsTxt, std::to_string(RunCoins()));
    const PointsManager* points = PointsManager::Instance();
    SetText(pointsTxt, std::to_string(points ? points->points : 0));
    SetText(levelTxt, "Level " + std::to_string(level));
    if (PlayfabManager* statistics = PlayfabManager::instance())
        statistics->SavePlayerData("Level", level);
    const ScenePrefabsManager* layout =
        engine::Singleton<ScenePrefabsManager>::Get("ScenePrefabsManager", false);
    SetText(carsCountTxt, std::to_string(layout ? layout->GetCarsAmountInAllPlatform() : 0));
    const CurrencyManager* currency = CurrencyManager::Instance();
    SetText(nearMissesCountTxt, std::to_string(currency ? static_cast<int>(currency->currentMisses) : 0));

    BoardManager::Show(Board::resultScreen);
    co_await engine::WaitForSecondsRealtime(kBoardShownWait);
    if (RateMeController* rateMe = RateMeController::Instance())
        rateMe->TryShow();
    co_await engine::WaitForSecondsRealtime(kRateMeWait);
    if (LevelManager* levels = LevelManager::Instance())
        levels->ResetChunkIndicators();
    co_await engine::WaitForSecondsRealtime(kIndicatorsWait);
    if (FallingBallSfxManager* sfx = FallingBallSfxManager::Instance())
        sfx->PlaySound(FallingBallSfxManager::ClipType::levelWin);
    if (ResultScreenAnim* anim = resultScreenAnim.get())
        anim->ShowAnim();
}

void ResultScreenController::HandleBoardShow(Board board) {
    if (board != Board::resultScreen)
        return;
    ResultScreenAnim* anim = resultScreenAnim.get();
    // Runs on each return to the board too, so the choice follows the balance of that moment, for
    // example after coins were spent in the shop. The offer isn't opened here: showDoubleCoins
    // only tells the animation that it is due.
    if (BalanceBelowTrigger()) {
        if (GuiRectAnim* item = newItemObject.get(); item && item->show)
            item->HideImmediately();
        const int coins = RunCoins();
        // The run's coins with a floor: 120 coins offer 300, 450 coins offer 450. The field keeps
        // the value because DoubleCoinsSuccess pays exactly this amount.
        doubleCoinsButtonValue = coins < kMinDoubleCoins ? kMinDoubleCoins : coins;
        SetText(doubleCoinsButtonValueTxt, std::to_string(doubleCoinsButtonValue));
        SetText(doubleCoinsButtonValueTxtShadow, std::to_string(doubleCoinsButtonValue));
        if (anim)
            anim->showDoubleCoins = true;
    } else {
        if (GuiRectAnim* item = newItemObject.get())
            item->Show();
        if (GuiRectAnim* offer = showDoubleCoinsObject.get())
            offer->HideImmediately();
        if (anim)
            anim->showDoubleCoins = false;
    }
    if (!anim)
        return;
    if (ResultPageParticleController* particles = anim->resultScreenParticles.get())
        particles->Enable();
    // Back from a board that covered it after the count had ended (the rate-me prompt, the shop): what the
    // end of the count shows comes back with the board.
    anim->ShowEndOfCount();
}

// The particles and the offer are put away whichever board hides. The new-item panel, the badge
// and the next button go only with the result board, and clearing show there lets the next result
// start its sequence.
void ResultScreenController::HandleBoardHide(Board board) {
    ResultScreenAnim* anim = resultScreenAnim.get();
    if (board == Board::resultScreen) {
        show = false;
        if (GuiRectAnim* item = newItemObject.get())
            item->Hide();
        if (anim) {
            if (GuiRectAnim* badge = anim->bestScoreAnim.get())
                badge->Hide();
            if (GuiRectAnim* next = anim->hideResultScreenButton.get())
                next->Hide();
        }
    }
    if (anim)
        if (ResultPageParticleController* particles = anim->resultScreenParticles.get())
            particles->Disable();
    if (GuiRectAnim* offer = showDoubleCoinsObject.get())
        offer->Hide();
}

void ResultScreenController::ShowDoubleCoinsOffer() {
    const PluginsBinding* plugins = PluginsBinding::Instance();
    if (doubleCoinsPaid_ || !plugins || !plugins->IsVideoAvailable(PluginsBinding::BonusType::doubleCoins))
        return;
    if (GuiRectAnim* offer = showDoubleCoinsObject.get())
        offer->Show();
}

void ResultScreenController::Button_HideResultScreen() {
    if (!BoardManager::IsCurrent(Board::resultScreen))
        return;
    if (GameManager* game = GameManager::Instance())
        game->LoadNextLevel();
    // The flag is used up by one press, so a later result shows its interstitial again unless its
    // own count sets the flag anew.
    if (isShowAdBefore) {
        isShowAdBefore = false;
    } else if (PluginsBinding* plugins = PluginsBinding::Instance()) {
        plugins->ShowInterstitialAd();
    }
    if (ResultScreenAnim* anim = resultScreenAnim.get()) {
        anim->skipAnimation = true;
        if (GuiRectAnim* badge = anim->bestScoreAnim.get())
            badge->Hide();
        if (GuiRectAnim* next = anim->hideResultScreenButton.get())
            next->Hide();
    }
}

void ResultScreenController::Button_DoubleCoinsForVideo() {
    const GuiRectAnim* offer = showDoubleCoinsObject.get();
    if (!BoardManager::IsCurrent(Board::resultScreen) || !offer || !offer->show || doubleCoinsPaid_)
        return;
    PluginsBinding* plugins = PluginsBinding::Instance();
    if (!plugins)
        return;
    // Set before the video is asked for, since DoubleCoinsSuccess pays nothing without it, even if
    // the report comes back within the call.
    doubleCoinsPending_ = true;
    plugins->ShowVideo(PluginsBinding::BonusType::doubleCoins);
}

void ResultScreenController::DoubleCoinsSuccess() {
    // One payment per offer: a reward reported again, or for an offer already paid, pays nothing.
    if (!doubleCoinsPending_ || doubleCoinsPaid_)
        return;
    doubleCoinsPending_ = false;
    doubleCoinsPaid_ = true;
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->AddCoin(doubleCoinsButtonValue, false);
    if (GuiRectAnim* offer = showDoubleCoinsObject.get())
        offer->Hide();
    // The coins are paid even if the player has left the result board; only the changes to the
    // screen below depend on it.
    if (!BoardManager::IsCurrent(Board::resultScreen))
        return;
    // The payment can carry the balance over the trigger: with a price of 1000, 800 coins plus 300
    // make 1100, and the new-item panel takes the place of the offer.
    if (!BalanceBelowTrigger())
        if (GuiRectAnim* item = newItemObject.get())
            item->Show();
    if (ResultScreenAnim* anim = resultScreenAnim.get())
        anim->ShowNextButton();
}

// With the pending flag cleared, a reward that still arrives for this video pays nothing. The paid
// flag stays false, so the same result can make its offer again.
void ResultScreenController::VideoAdFailedOrCancel() {
    doubleCoinsPending_ = false;
    RestartRoutine("HideResultScreenQuickFixCor", HideResultScreenQuickFixCor());
}

engine::Routine ResultScreenController::HideResultScreenQuickFixCor() {
    co_await engine::WaitForSecondsRealtime(kVideoFailedWait);
    // The player may have moved on during the wait, and nothing of this screen may open over
    // another board.
    if (!BoardManager::IsCurrent(Board::resultScreen))
        co_return;
    if (BalanceBelowTrigger()) {
        ShowDoubleCoinsOffer();
    } else if (GuiRectAnim* item = newItemObject.get()) {
        item->Show();
    }
    if (ResultScreenAnim* anim = resultScreenAnim.get())
        anim->ShowNextButton();
}

}  // namespace Brivo
