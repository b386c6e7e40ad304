/*
 * Counts parked cars, misses and coins into the points total, then stores a new best score and
 * brings up the badge, offers and next button. ShowAnim restarts ShowAnimCor, which awaits
 * AddPoints once for each source while AnimCoinsTransScale pulses the widgets alongside. The two
 * routines are linked by addingPoints: once it turns false, the pulse finishes and swells a last
 * time. Setting skipAnimation drops the waits and those closing extras. ShowEndOfCount brings the
 * extras back when another board covered the end of the count.
 */
#include "screens/ResultScreenAnim.h"

#include <cmath>
#include <string>

#include "cars/CarsCannon.h"
#include "flow/BoardManager.h"
#include "flow/GuiRectAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"
#include "screens/DailyBonusManager.h"
#include "screens/ResultScreenController.h"
#include "screens/TapToNextButton.h"
#include "services/GameAds.h"

namespace Brivo {

namespace {

using Board = BoardManager::Board;

constexpr float kChanceAdDelay = 0.5f;

// Whether the daily bonus opened over the result screen.
bool TryToShowDailyBonus() {
    DailyBonusManager* bonus = DailyBonusManager::Instance();
    return bonus && bonus->TryToShowDailyBonus();
}

void AfterShowResult() {
    if (TapToNextButton* next = TapToNextButton::instance)
        next->OnBannerShow();
}

}  // namespace

void ResultScreenAnim::Start() {
    // The pulse records the widgets' scales when it starts: room for them now, not in play.
    coinsTransScale0.reserve(coinsTrans.size());
    scoreTransScale0.reserve(scoreTrans.size());
    if (GuiRectAnim* badge = bestScoreAnim.get())
        badge->HideImmediately();
    if (GuiRectAnim* next = hideResultScreenButton.get())
        next->HideImmediately();
}

void ResultScreenAnim::ShowAnim() {
    if (engine::Prefs::GetInt("ShowBannerMissUser_Int", 0) == 1)
        if (GameAds* ads = GameAds::Instance())
            ads->DestroyBanner();
    RestartRoutine("ShowAnimCor", ShowAnimCor());
}

// Both arguments are references to locals of ShowAnimCor, which stay alive because it awaits this
// routine. The pitch therefore keeps climbing across all three counts instead of starting over
// with each.
engine::Routine ResultScreenAnim::AddPoints(int& remaining, float& pitch) {
    FallingBallSfxManager* sfx = FallingBallSfxManager::Instance();
    while (remaining > 0) {
        // The last step takes what is left: 7 with an interval of 3 goes 3, 3, 1. The interval
        // must be above 0, or the loop would never end.
        const int step = remaining < interval ? remaining : interval;
        remaining -= step;
        int points = 0;
        if (PointsManager* manager = PointsManager::Instance()) {
            manager->points += step;
            points = manager->points;
        }
        if (engine::Text* score = scoreTxt.get())
            score->text = std::to_string(points);
        if (sfx)
            sfx->PlaySound(FallingBallSfxManager::ClipType::scoreUp, kTickVolume, pitch);
        pitch += kPitchStep;
        // Once the skip is set, the remaining steps run without a pause between them. They are
        // still added one by one, so the total comes out the same.
        if (!skipAnimation)
            co_await engine::WaitForSecondsRealtime(kTickWait);
    }
}

engine::Routine ResultScreenAnim::ShowAnimCor() {
    skipAnimation = false;
    countFinished_ = false;
    bestScoreBeaten_ = false;
    if (GuiRectAnim* badge = bestScoreAnim.get())
        badge->HideImmediately();
    if (GuiRectAnim* next = hideResultScreenButton.get())
        next->HideImmediately();
    const CurrencyManager* currency = CurrencyManager::Instance();
    const CarsCannon* cannon = engine::Singleton<CarsCannon>::Get("CarsCannon", false);
    int misses = currency ? static_cast<int>(currency->currentMisses) : 0;
    int cars = cannon ? cannon->GetParkedCars() : 0;
    int coins = currency ? static_cast<int>(currency->currentCoins) : 0;
    interval = kInterval;
    float pitch = kStartPitch;
    addingPoints = true;
    // A pulse cut short leaves the widgets at a changed size. They must be put back before the new
    // pulse records its base sizes, or that changed size would become the base and the error would
    // grow with each interruption.
    if (pulsing_)
        RestoreScales();
    RestartRoutine("AnimCoinsTransScale", AnimCoinsTransScale());

    co_await AddPoints(cars, pitch);
    co_await AddPoints(misses, pitch);
    co_await AddPoints(coins, pitch);
    // The last points are in: the pulse under way finishes and one final swell follows.
    addingPoints = false;

    const PointsManager* manager = PointsManager::Instance();
    const int points = manager ? manager->points : 0;
    // Only a strictly higher total counts as a record; an equal one is not stored again.
    if (engine::Prefs::GetInt(kBestScoreKey, 0) < points) {
        engine::Prefs::SetInt(kBestScoreKey, points);
        // A skipped count still stores its record but shows no badge, now or later.
        bestScoreBeaten_ = !skipAnimation;
        if (bestScoreBeaten_ && BoardManager::IsCurrent(Board::resultScreen))
            if (GuiRectAnim* badge = bestScoreAnim.get())
                badge->Show();
    }

    ResultScreenController* controller = ResultScreenController::Instance();
    // The daily bonus is asked for before showDoubleCoins is tested, so it gets its chance even
    // when there is no coin offer. If it opens its board, the coin offer is left for
    // ShowEndOfCount.
    if (skipAnimation) {
        showDoubleCoins = false;
        if (controller)
            if (GuiRectAnim* offer = controller->showDoubleCoinsObject.get())
                offer->HideImmediately();
    } else if (BoardManager::IsCurrent(Board::resultScreen) && !TryToShowDailyBonus() && showDoubleCoins &&
               controller) {
        controller->ShowDoubleCoinsOffer();
    }

    engine::Prefs::Save();
    // Set only now, so that a board coming back in the middle of the count does not show the next
    // button early.
    countFinished_ = true;
    // A board that has taken over (the loading screen after the next button, the rate-me prompt) keeps the
    // button away; the result board shows it when it comes back.
    if (!skipAnimation && BoardManager::IsCurrent(Board::resultScreen))
        ShowNextButton();

    co_await engine::WaitForSeconds(kChanceAdDelay);
    if (!BoardManager::IsCurrent(Board::resultScreen))
        co_return;
    const int chance = engine::Prefs::GetInt("ShowAdsMissUser_Int", 0);
    // With the default chance of 0 no draw from 0 upwards is below it, so no ad is requested here.
    // The flag is set before the ad call, even when there is no GameAds.
    if (engine::Random::Range(0, 100) < chance && controller) {
        controller->isShowAdBefore = true;
        if (GameAds* ads = GameAds::Instance())
            ads->ShowInterstital();
    }
}

void ResultScreenAnim::ShowEndOfCount() {
    // A count still running shows these elements itself when it ends, and a skipped one does
    // without them.
    if (skipAnimation || !countFinished_)
        return;
    if (bestScoreBeaten_)
        if (GuiRectAnim* badge = bestScoreAnim.get())
            badge->Show();
    if (showDoubleCoins)
        if (ResultScreenController* controller = ResultScreenController::Instance())
            controller->ShowDoubleCoinsOffer();
    ShowNextButton();
}

void ResultScreenAnim::ShowNextButton() {
    if (GuiRectAnim* next = hideResultScreenButton.get())
        next->Show(AfterShowResult);
}

void ResultScreenAnim::RecordScales() {
    coinsTransScale0.clear();
    scoreTransScale0.clear();
    // A missing widget gets a scale of 1 as a filler, so that each recorded scale keeps the same
    // index as its widget.
    for (const auto& widget : coinsTrans)
        coinsTransScale0.push_back(widget ? widget->transform()->localScale() : engine::Vector3{1, 1, 1});
    for (const auto& widget : scoreTrans)
        scoreTransScale0.push_back(widget ? widget->transform()->localScale() : engine::Vector3{1, 1, 1});
}

void ResultScreenAnim::ApplyScale(float value) {
    // The value multiplies the recorded scale, not the current one, so frames do not compound: 1.2
    // followed by 1.1 leaves 1.1 times the base. Before anything is recorded the lists are empty
    // and nothing is scaled.
    for (std::size_t i = 0; i < coinsTrans.size() && i < coinsTransScale0.size(); ++i)
        if (engine::GameObject* widget = coinsTrans[i].get())
            widget->transform()->SetLocalScale(coinsTransScale0[i] * value);
    for (std::size_t i = 0; i < scoreTrans.size() && i < scoreTransScale0.size(); ++i)
        if (engine::GameObject* widget = scoreTrans[i].get())
            widget->transform()->SetLocalScale(scoreTransScale0[i] * value);
}

void ResultScreenAnim::RestoreScales() {
    ApplyScale(1);
    pulsing_ = false;
}

engine::Routine ResultScreenAnim::AnimCoinsTransScale() {
    // The sizes are recorded before pulsing_ is raised, because that flag tells ShowAnimCor there
    // are scales to restore.
    RecordScales();
    pulsing_ = true;
    scaleFactor = 0;
    scaleSpeed = 1.0f;
    loopAnimLengthInSec = 0.33333334f;
    // Without a curve the factor is 1, which keeps the recorded size.
    const auto loop = [this](float t) { return scaleUpLoopAnim ? scaleUpLoopAnim(t) : 1.0f; };
    const auto swell = [this](float t) { return scaleUpAnim ? scaleUpAnim(t) : 1.0f; };
    do {
        scaleFactor += engine::Time::unscaledDeltaTime() * scaleSpeed;
        // The remainder makes the pulse repeat: at 0.75 seconds, with a length of a third, the
        // curve gets about 0.083, a quarter of the way into the third pulse. The curve is thus
        // read in seconds, not over 0 to 1.
        ApplyScale(loop(std::fmod(scaleFactor, loopAnimLengthInSec)));
        co_await engine::NextFrame();
    } while (addingPoints);
    // The pulse under way runs to its end.
    scaleFactor = std::fmod(scaleFactor, loopAnimLengthInSec);
    while (scaleFactor < loopAnimLengthInSec) {
        scaleFactor += engine::Time::unscaledDeltaTime() * scaleSpeed;
        ApplyScale(loop(engine::Mathf::Clamp01(scaleFactor)));
        co_await engine::NextFrame();
    }
    scaleFactor = 0;
    // The swell covers the whole range from 0 to 1, one second at speed 1. Clamping makes the last
    // frame land exactly on 1, and the curve's value there is the size the widgets keep, as
    // nothing restores them afterwards.
    while (scaleFactor < 1) {
        scaleFactor += engine::Time::unscaledDeltaTime() * scaleSpeed;
        ApplyScale(swell(engine::Mathf::Clamp01(scaleFactor)));
        co_await engine::NextFrame();
    }
    pulsing_ = false;
}

}  // namespace Brivo
