// The real main scene (flow test kit) plus what the screens' tests need: a rewarded video made ready the way
// an ad network reports it (the readiness flag and the reward and close hooks of GameAds), clicks on named
// buttons through the user interface, and a lost or won run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cars/CarsCannon.h"
#include "flow/FlowTestKit.h"
#include "flow/GuiRectAnim.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "scoring/CurrencyManager.h"
#include "scoring/PointsManager.h"
#include "screens/ContinueGameController.h"
#include "screens/RateMeController.h"
#include "screens/ResultScreenAnim.h"
#include "screens/ResultScreenController.h"
#include "services/GameAds.h"
#include "services/PluginsBinding.h"

namespace screentest {

using flowtest::Board;
using flowtest::Game;

// A network with a rewarded video loaded, or none at all.
inline void SetVideoReady(bool ready) {
    Brivo::GameAds* ads = Brivo::GameAds::Instance();
    ads->isLoaderFANRewarded = ready;
    if (!ready) {
        ads->_rewardLoadedAdmob = false;
        ads->_rewardedLoadedApplovin = false;
    }
}
// What the ad mediation raises when a video has earned its reward, or closed without it.
inline void Reward() {
    Brivo::GameAds::OnWatchVideoGiftEvent.Invoke();
}
inline void CloseWithoutReward() {
    Brivo::GameAds::OnWatchVideoGiftCloseEvent.Invoke();
}

inline bool Shown(const engine::Ref<Brivo::GuiRectAnim>& anim) {
    return anim && anim->show;
}

// Presses and releases the pointer on the active button named `name`, as a player would; false when there
// is no such button or the press would not reach it (hidden, covered or not interactable).
inline bool Click(Game& g, const std::string& name) {
    engine::Button* button = engine::UiEventSystem::FindActiveButton(name);
    engine::Vector2 point;
    if (!button || !engine::UiEventSystem::ScreenPointOfButton(button, point) ||
        engine::UiEventSystem::ButtonAt(point) != button)
        return false;
    g.e.input().PointerDown(point);
    g.Step();
    g.e.input().PointerUp(point);
    g.Step();
    return true;
}

// Counts the plays of one clip, with their pitch.
class ClipRecorder {
  public:
    explicit ClipRecorder(std::string clip) : clip_(std::move(clip)) {
        listener_ =
            engine::AudioSystem::AddPlayListener([this](const engine::AudioClip& c, float, float pitch) {
                if (c.name() == clip_)
                    pitches.push_back(pitch);
            });
    }
    ~ClipRecorder() { engine::AudioSystem::RemovePlayListener(listener_); }
    ClipRecorder(const ClipRecorder&) = delete;
    ClipRecorder& operator=(const ClipRecorder&) = delete;

    std::vector<float> pitches;

  private:
    std::string clip_;
    int listener_ = 0;
};

class ScreensTest : public flowtest::FlowTest {
  protected:
    static Brivo::CarsCannon& Cannon() { return *Brivo::CarsCannon::Instance(); }
    static Brivo::CurrencyManager& Currency() { return *Brivo::CurrencyManager::Instance(); }
    static Brivo::ContinueGameController& Popup() { return *Brivo::ContinueGameController::Instance(); }
    static Brivo::ResultScreenController& Result() { return *Brivo::ResultScreenController::Instance(); }
    static Brivo::ResultScreenAnim& Count() { return *Result().resultScreenAnim; }
    static int Points() { return Brivo::PointsManager::Instance()->points; }

    // A run lost on platform `chunk` of a loaded level.
    static void LoseOn(Game& g, int chunk) {
        g.game->LevelStartRun();
        Brivo::LevelManager::currentLevelChunkID = chunk;
        g.game->GameOver();
    }

    // A level won with these counts; the result screen opens 0.1 s later and counts from 1.35 s after that.
    static void Win(Game& g, int parked, int misses, int coins) {
        g.game->LevelStartRun();
        Cannon().parkedCars = parked;
        Currency().currentMisses = misses;
        Currency().currentCoins = coins;
        g.game->GameWin();
    }

    // Steps until the count has run to its end (and its chance interstitial has been drawn).
    static void FinishCount(Game& g) {
        for (int i = 0;
             i < 60 * 8 && !(Count().countFinished() && g.boards->CurrentBoardIs(Board::resultScreen)); ++i)
            g.Step();
        g.StepSeconds(0.6);
    }
};

}  // namespace screentest
