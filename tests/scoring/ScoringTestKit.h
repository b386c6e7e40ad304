// Small fixtures for the scoring tests: a bare engine on a simulated clock with the sound manager (the real
// sound bank) and the coin balance, a record of every sound played, and a whole game (real main and level
// scenes) for the tests that need a built level.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "content/SoundBank.h"
#include "flow/LevelManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "presentation/FallingBallSfxManager.h"
#include "scoring/Coin.h"
#include "scoring/CurrencyManager.h"

namespace scoringtest {

struct Play {
    std::string clip;
    float volume;
    float pitch;
};

// Every accepted sound play while alive.
class SoundLog {
  public:
    SoundLog() {
        id_ = engine::AudioSystem::AddPlayListener(
            [this](const engine::AudioClip& clip, float volume, float pitch) {
                plays.push_back({clip.name(), volume, pitch});
            });
    }
    ~SoundLog() { engine::AudioSystem::RemovePlayListener(id_); }
    int Count(const std::string& clip) const {
        int n = 0;
        for (const Play& p : plays)
            n += p.clip == clip ? 1 : 0;
        return n;
    }
    std::vector<Play> plays;

  private:
    int id_ = 0;
};

inline void ResetProcessState() {
    engine::Store::CurrentOrFallback().DeleteAll();
    engine::Store::CurrentOrFallback().DeleteAllObscured();
    engine::AudioSystem::Reset();
    Brivo::LevelManager::currentLevelChunkID = 0;
    Brivo::Coin::coinSoundPitch = 1;
    Brivo::Coin::lastPickupTime = 0;
}

// Resets before the fixture's own members are made (the sound log listens from then on).
struct ResetFirst {
    ResetFirst() { ResetProcessState(); }
};

class BareEngine : public testing::Test {
  protected:
    BareEngine() {
        engine::Log::SetStderrEnabled(false);
        auto* sfx = engine::GameObject::Create("Sfx")->AddComponent<Brivo::FallingBallSfxManager>();
        sfx->clips = content::BuildSoundBank();
        currency = engine::GameObject::Create("CurrencyManager")->AddComponent<Brivo::CurrencyManager>();
    }
    ~BareEngine() override { engine::Log::SetStderrEnabled(true); }

    void Step(int frames = 1, double seconds = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(seconds);
            e.Frame();
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

    ResetFirst reset_;
    engine::Engine e;
    SoundLog sounds;
    Brivo::CurrencyManager* currency = nullptr;
};

// The real game headless: main scene, level scene and prefabs, run until the first level is ready.
class WholeGame : public testing::Test {
  protected:
    WholeGame() {
        ResetProcessState();
        engine::Log::SetStderrEnabled(false);
    }
    ~WholeGame() override { engine::Log::SetStderrEnabled(true); }

    void Start(int level) {
        Brivo::LevelManager::SetCurrentLevelID(level);
        content::RegisterContent();
        engine::SceneManager::LoadScene(content::kMainScene);
        StepSeconds(2.5);
    }
    void Step(int frames = 1, double seconds = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(seconds);
            e.Frame();
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

    engine::Engine e;
};

}  // namespace scoringtest
