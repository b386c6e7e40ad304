// The result screen that closes a won level (board resultScreen): the level, the cars, the near misses and
// the coins of the run, counted into the score (ResultScreenAnim); the best score; an offer to pay the run's
// coins again, at least 300, for a rewarded video, or, once the balance can pay for the next locked car,
// the new-item panel; the rate-me prompt; and the next button that loads the next level with an
// interstitial.
#pragma once

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Brivo {

class GuiRectAnim;
class ResultScreenAnim;

class ResultScreenController : public engine::Behaviour {
  public:
    static ResultScreenController* Instance();

    static constexpr int kMinDoubleCoins = 300;

    // Set when the count's own chance interstitial showed; the next button then skips its interstitial once.
    bool isShowAdBefore = false;
    engine::Ref<engine::Text> pointsTxt;
    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::Text> carsCountTxt;
    engine::Ref<engine::Text> nearMissesCountTxt;
    engine::Ref<GuiRectAnim> newItemObject;
    engine::Ref<GuiRectAnim> showDoubleCoinsObject;
    engine::Ref<engine::Image> newItemImage;
    int doubleCoinsButtonValue = kMinDoubleCoins;
    engine::Ref<engine::Text> doubleCoinsButtonValueTxt;
    engine::Ref<engine::Text> doubleCoinsButtonValueTxtShadow;
    engine::Ref<ResultScreenAnim> resultScreenAnim;
    // A show sequence was started and the result board has not hidden since.
    bool show = false;
    int newItemID = 0;
    bool showNewItem = false;

    void Start() override;
    void OnDestroy() override;

    void Show();
    void InitNewItem(int itemID);
    void Button_HideResultScreen();
    void Button_DoubleCoinsForVideo();
    void DoubleCoinsSuccess();
    void VideoAdFailedOrCancel();

    // The balance at which the new-item panel replaces the offer: the price of the next locked car, or the
    // largest int when there is none to buy.
    static int CoinTrigger();
    static bool BalanceBelowTrigger();
    // Shows the double-coins offer unless it has been paid for this result or no video is ready to pay it.
    void ShowDoubleCoinsOffer();
    bool doubleCoinsPaid() const { return doubleCoinsPaid_; }

  private:
    void HandleBoardShow(BoardManager::Board board);
    void HandleBoardHide(BoardManager::Board board);
    engine::Routine ShowCor();
    engine::Routine HideResultScreenQuickFixCor();

    // A double-coins video was asked for and has not reported yet.
    bool doubleCoinsPending_ = false;
    bool doubleCoinsPaid_ = false;
};

}  // namespace Brivo
