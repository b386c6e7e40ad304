// A fresh engine on a simulated clock with the real main and level scenes, a fresh preferences store, and a
// log of the game, level and board hooks in the order they were raised.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "content/MainScene.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/store/Store.h"
#include "presentation/FallingBallSfxManager.h"
#include "services/EventManager.h"

namespace flowtest {

using Board = Brivo::BoardManager::Board;

// Call this before building a Game, since the main scene's load reads the stored level. The
// current level chunk, the recorded haptics and the audio state belong to the process rather than
// to an engine, so a test that builds several games in a loop calls it again before each.
inline void ResetProcessState() {
    engine::Store::CurrentOrFallback().DeleteAll();
    engine::Store::CurrentOrFallback().DeleteAllObscured();
    Brivo::LevelManager::currentLevelChunkID = 0;
    engine::Haptics::ClearRecordedImpacts();
    engine::AudioSystem::Reset();
}

// The listeners capture this object's address, so a Game must stay where it was built. The engine
// is a member and therefore exists before the constructor body loads a scene into it.
class Game {
  public:
    Game() {
        engine::Log::SetStderrEnabled(false);
        content::RegisterContent();
        // The managers are looked up after this load, and the listeners are attached later still,
        // so hooks raised during the load itself are absent from the log.
        engine::SceneManager::LoadScene(content::kMainScene);
        game = Brivo::GameManager::Instance();
        levels = Brivo::LevelManager::Instance();
        boards = Brivo::BoardManager::Instance();
        // The event comes by reference so that the listener lands on the manager's own event. The
        // name is copied into the closure, which outlives this call.
        auto note = [this](engine::Event<>& event, std::string name) {
            event.Add(this, std::function<void()>([this, name] { hooks.push_back(name); }));
        };
        note(game->OnGameRun, "OnGameRun");
        note(game->OnGameOver, "OnGameOver");
        note(game->OnGameWin, "OnGameWin");
        note(game->OnGameRestart, "OnGameRestart");
        note(game->OnGameContinue, "OnGameContinue");
        note(levels->OnLevelLoadStarts, "OnLevelLoadStarts");
        note(levels->OnLevelLoadIsDone, "OnLevelLoadIsDone");
        note(levels->OnLevelUnload, "OnLevelUnload");
        note(levels->OnLevelNextChunk, "OnLevelNextChunk");
        boards->OnBoardHide.Add(
            this, std::function<void(Board)>([this](Board b) {
                hooks.push_back(std::string("OnBoardHide:") + Brivo::BoardManager::ToString(b));
            }));
        boards->OnBoardShow.Add(
            this, std::function<void(Board)>([this](Board b) {
                hooks.push_back(std::string("OnBoardShow:") + Brivo::BoardManager::ToString(b));
            }));
    }
    ~Game() { engine::Log::SetStderrEnabled(true); }

    // The clock moves before the frame runs, so the frame already sees the new time.
    void Step(int frames = 1, double seconds = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(seconds);
            e.Frame();
        }
    }
    // Rounds to the nearest whole frame: 1.9 s gives 114 frames and 0.45 s gives 27. Without the
    // added half, a product just under a whole number would lose a frame.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    // Runs the start-up to its end: the car cannon shows the loading screen at once, the level loads, the
    // main menu comes 1.2 s in and input 0.6 s after that.
    void FinishLoad() { StepSeconds(1.9); }
    // Empties the log as it returns it, so a later comparison sees just what was raised in
    // between.
    std::vector<std::string> TakeHooks() { return std::exchange(hooks, {}); }
    int Count(const std::string& hook) const {
        return static_cast<int>(std::count(hooks.begin(), hooks.end(), hook));
    }

    engine::Engine e;
    Brivo::GameManager* game = nullptr;
    Brivo::LevelManager* levels = nullptr;
    Brivo::BoardManager* boards = nullptr;
    std::vector<std::string> hooks;
};

// Keeps every delivered analytics set.
class RecordingSink : public Brivo::AnalyticsSink {
  public:
    struct Delivery {
        std::string event;
        Brivo::AnalyticsParameters parameters;
    };
    // Declare the sink before the Game, so that it hears the start-up and is destroyed after the
    // game. The destructor sets no sink rather than the previous one, so two of these cannot be
    // nested.
    RecordingSink() { Brivo::EventManager::SetSink(this); }
    ~RecordingSink() override { Brivo::EventManager::SetSink(nullptr); }
    // The event name is copied to a string because a view may not outlive the call.
    void Deliver(std::string_view, std::string_view event, const Brivo::AnalyticsParameters& p) override {
        deliveries.push_back({std::string(event), p});
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& d : deliveries)
            n += d.event == event ? 1 : 0;
        return n;
    }
    std::vector<Delivery> deliveries;
};

// The reset sits in the constructor, so it runs before a derived fixture's SetUp and acts on the
// store that is current at that moment.
class FlowTest : public testing::Test {
  protected:
    FlowTest() { ResetProcessState(); }
};

}  // namespace flowtest
