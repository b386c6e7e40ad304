// The continue popup of a lost run (board continueGamePopup): how far the level got (percent of cars parked,
// the level, one lit marker per finished platform) and the run's statistics. From the second platform on,
// when a rewarded video is ready, it offers to continue the run for the video with a ten-second countdown
// ring (real time, so it runs while the time scale is 0); the no-thanks button, which restarts the level,
// shows three seconds into the countdown, or early when no countdown is offered.
#pragma once

#include <vector>

#include "flow/BoardManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace Brivo {

class GuiRectAnim;

class ContinueGameController : public engine::Behaviour {
  public:
    static ContinueGameController* Instance();

    static constexpr float kCountdownSeconds = 10.0f;
    // The no-thanks button shows once the ring's fill drops below this (three seconds in).
    static constexpr float kNoThanksFill = 0.7f;

    // Whether the popup offers the continue for a video: set by the game over to whether a video is ready,
    // and by a failed video; cleared at the end of every build of the popup.
    bool showCountDown = false;
    engine::Ref<engine::Image> gameoverPopupTimer;
    // One marker per platform of the level.
    std::vector<engine::Ref<engine::Image>> chunks;
    engine::Ref<engine::Text> parkedTxt;
    engine::Ref<engine::Text> levelTxt;
    float restartLevelDelay = 0.75f;
    engine::Ref<GuiRectAnim> noThanxButton;
    engine::Ref<GuiRectAnim> continueButton;
    engine::Ref<GuiRectAnim> timerCircle;
    engine::Ref<GuiRectAnim> statsPanel;
    engine::Ref<engine::Text> parkedCarsValue;
    engine::Ref<engine::Text> missesValue;
    engine::Ref<engine::Text> coinsValue;

    void Awake() override;
    void OnDestroy() override;

    void Button_Resume();
    void Button_Restart();
    void VideoAdWatchedSuccesfull();
    void VideoAdFailedOrCancel();
    void StopTimer(bool reset);

    // parked / total × 100 in single precision, to the nearest integer with halves to the even one; 0 for a
    // level without places.
    static int CompletedPercent(int parked, int total);
    // The percent shown by the last build of the popup.
    int percent() const { return percent_; }

  private:
    void HandleBoardShow(BoardManager::Board board);
    void HandleBoardHide(BoardManager::Board board);
    void ShowBoard();
    void OfferContinue();
    engine::Routine DisableGameOverPopup();
    engine::Routine ShowNoThanxButtonCor();

    float gameoverDuration = kCountdownSeconds;
    float startTime = 0;
    float endTime = 0;
    int percent_ = 0;
};

}  // namespace Brivo
