/*
 * Drives the sound and vibration manager on a simulated engine and checks what it plays, which
 * switch objects it shows and what it stores. The fixture clears the store and the recorded audio
 * and haptics before a test, and a play listener copies each reported play into a list the tests
 * read back. A test that needs a stored setting writes it before Build, because Build creates the
 * manager and runs its first frame. The last test leaves the manager out and measures the sound
 * bank itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/SoundBank.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "presentation/FallingBallSfxManager.h"

namespace {

using Brivo::FallingBallSfxManager;
using Clip = FallingBallSfxManager::ClipType;

struct Play {
    std::string clip;
    float volume, pitch;
};

// The constructor body runs after the members exist, so the engine is already up when the store
// and the audio are reset. The listener captures this, so the destructor must remove it while
// plays is still alive; otherwise a later play would write into a dead fixture.
class SfxTest : public testing::Test {
  protected:
    SfxTest() {
        engine::Store::CurrentOrFallback().DeleteAll();
        engine::AudioSystem::Reset();
        engine::Haptics::ClearRecordedImpacts();
        listener_ = engine::AudioSystem::AddPlayListener(
            [this](const engine::AudioClip& clip, float volume, float pitch) {
                plays.push_back({clip.name(), volume, pitch});
            });
    }
    ~SfxTest() override { engine::AudioSystem::RemovePlayListener(listener_); }

    // Builds the manager with the real clips and switch objects, and starts it.
    void Build() {
        {
            // The clips and switch objects are assigned inside this scope, and it closes before
            // the frame below runs, so the manager's first frame finds its fields filled.
            engine::ConstructionScope scope;
            engine::GameObject* go = engine::GameObject::Create("Sfx");
            sfx = go->AddComponent<FallingBallSfxManager>();
            sfx->clips = content::BuildSoundBank();
            soundOn = engine::GameObject::Create("SoundOn");
            soundOff = engine::GameObject::Create("SoundOff");
            sfx->soundOnObjects.emplace_back(soundOn);
            sfx->soundOffObjects.emplace_back(soundOff);
            vibrationOn = engine::GameObject::Create("VibrationOn");
            vibrationOff = engine::GameObject::Create("VibrationOff");
            sfx->vibrationOnObjects.emplace_back(vibrationOn);
            sfx->vibrationOffObjects.emplace_back(vibrationOff);
        }
        e.simulatedClock()->Advance(1.0 / 60);
        e.Frame();
    }

    engine::Engine e;
    FallingBallSfxManager* sfx = nullptr;
    engine::GameObject *soundOn = nullptr, *soundOff = nullptr, *vibrationOn = nullptr,
                       *vibrationOff = nullptr;
    std::vector<Play> plays;

  private:
    int listener_ = 0;
};

// No manager is built here: both settings are static and must read as on from an empty store.
TEST_F(SfxTest, FreshInstallHasSoundAndVibrationOn) {
    EXPECT_TRUE(FallingBallSfxManager::sfxEnabled());
    EXPECT_TRUE(FallingBallSfxManager::vibrationEnabled());
}

TEST_F(SfxTest, StartMakesOneSourcePerClipInOrder) {
    Build();
    ASSERT_EQ(sfx->audioSources.size(), 16u);
    // The position matters as much as the count, since a ClipType value is used directly as the
    // index into audioSources.
    for (int i = 0; i < FallingBallSfxManager::kClipCount; ++i)
        EXPECT_EQ(sfx->audioSources[static_cast<std::size_t>(i)]->clip->name(),
                  FallingBallSfxManager::ToString(static_cast<Clip>(i)));
    EXPECT_TRUE(soundOn->activeSelf());
    EXPECT_FALSE(soundOff->activeSelf());
}

// The click is judged by the setting before the switch: turning sound off is still heard, turning
// it on is silent. The stored 2 shows that 1 alone counts as on, so switching from 2 stores 1.
TEST_F(SfxTest, SoundSwitchClicksUnderTheOldSetting) {
    struct Case {
        int stored;
        bool clickHeard;
        int storedAfter;
    };
    const Case cases[] = {{1, true, 0}, {0, false, 1}, {2, false, 1}};
    for (const Case& c : cases) {
        engine::Prefs::SetInt("sfxEnabled", c.stored);
        Build();
        // Drops whatever was played while starting, so the count below covers the switch alone.
        plays.clear();
        sfx->SwitchSoundEnabled();
        EXPECT_EQ(plays.size(), c.clickHeard ? 1u : 0u) << c.stored;
        EXPECT_EQ(plays.empty() ? "" : plays[0].clip, c.clickHeard ? "switchSound" : "") << c.stored;
        EXPECT_EQ(engine::Prefs::GetInt("sfxEnabled", -1), c.storedAfter) << c.stored;
        EXPECT_EQ(soundOn->activeSelf(), c.storedAfter == 1) << c.stored;
        EXPECT_EQ(soundOff->activeSelf(), c.storedAfter != 1) << c.stored;
    }
}

TEST_F(SfxTest, NoSoundPlaysWhileSoundIsOff) {
    engine::Prefs::SetInt("sfxEnabled", 0);
    Build();
    sfx->PlaySound(Clip::coin, 0.66f, 1.2f);
    sfx->PlaySound(Clip::loose);
    EXPECT_TRUE(plays.empty());
}

TEST_F(SfxTest, QuickRepeatRestartsTheSameSourceWithItsOwnPitch) {
    Build();
    sfx->PlaySound(Clip::shootCar, 1.0f, 1.0f);
    sfx->PlaySound(Clip::shootCar, 1.0f, 1.025f);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "shootCar");
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.025f);
    engine::AudioSource* source = sfx->audioSources[static_cast<int>(Clip::shootCar)].get();
    EXPECT_FLOAT_EQ(source->pitch, 1.025f);
    EXPECT_EQ(sfx->audioSources.size(), 16u);
    // Called with the defaults, the source goes back to volume 1 and pitch 1; the 1.025 of the
    // previous play must not stick.
    sfx->PlaySound(Clip::shootCar);
    EXPECT_FLOAT_EQ(plays[2].volume, 1.0f);
    EXPECT_FLOAT_EQ(plays[2].pitch, 1.0f);
}

TEST_F(SfxTest, TurningVibrationOnGivesOneLightImpactAndOffGivesNone) {
    Build();
    // Vibration starts on, so the first switch turns it off and the second turns it on again.
    sfx->SwitchVibrationEnabled();
    EXPECT_FALSE(FallingBallSfxManager::vibrationEnabled());
    EXPECT_TRUE(engine::Haptics::RecordedImpacts().empty());
    EXPECT_FALSE(vibrationOn->activeSelf());
    EXPECT_TRUE(vibrationOff->activeSelf());
    sfx->SwitchVibrationEnabled();
    EXPECT_EQ(engine::Haptics::RecordedImpacts(),
              (std::vector<engine::HapticStrength>{engine::HapticStrength::Light}));
    EXPECT_EQ(engine::Prefs::GetInt("vibrationEnabled", -1), 1);
}

TEST(SoundBankTest, EveryClipIsAudibleAndShort) {
    const auto bank = content::BuildSoundBank();
    ASSERT_EQ(bank.size(), 16u);
    for (const auto& clip : bank) {
        float peak = 0;
        // The peak is the largest absolute sample, so a negative swing counts too. Above 0.05 the
        // clip can be heard, and 1.0 is full scale.
        for (float s : clip->samples())
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << clip->name();
        EXPECT_LE(peak, 1.0f) << clip->name();
        EXPECT_GT(clip->durationSeconds(), 0.02f) << clip->name();
        EXPECT_LT(clip->durationSeconds(), 2.0f) << clip->name();
    }
}

}  // namespace
