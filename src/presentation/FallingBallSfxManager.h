// Plays the game's sound effects, one audio source per clip (a new play of a clip cuts its running one), and
// keeps the sound and vibration settings with the on/off objects of the settings panel.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace Brivo {

class FallingBallSfxManager : public engine::Behaviour {
  public:
    enum class ClipType : int {
        scoreUp = 0,
        switchSound = 1,
        loose = 2,
        fireworks1 = 3,
        fireworks2 = 4,
        fireworks3 = 5,
        trainHorn1 = 6,
        trainHorn2 = 7,
        trainHorn3 = 8,
        carDrift = 9,
        explosion = 10,
        shootCar = 11,
        levelWin = 12,
        coin = 13,
        lotteryBlink = 14,
        dailyBonusReward = 15,
    };
    static constexpr int kClipCount = 16;

    // Found by type; a missing manager is not reported.
    static FallingBallSfxManager* Instance();

    // One clip per ClipType value, in enumeration order.
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    std::vector<engine::Ref<engine::GameObject>> soundOnObjects;
    std::vector<engine::Ref<engine::GameObject>> soundOffObjects;
    std::vector<engine::Ref<engine::GameObject>> vibrationOnObjects;
    std::vector<engine::Ref<engine::GameObject>> vibrationOffObjects;

    // The stored settings "sfxEnabled" and "vibrationEnabled": on when the stored value is exactly 1 (default
    // 1).
    static bool sfxEnabled();
    static void SetSfxEnabled(bool enabled);
    static bool vibrationEnabled();
    static void SetVibrationEnabled(bool enabled);

    void Start() override;

    void PlaySound(ClipType clip);
    void PlaySound(ClipType clip, float volume, float pitch);
    void SwitchSoundEnabled();
    void SwitchVibrationEnabled();
    void UpdateSfxObject();
    void UpdateVibrationObject();

    static const char* ToString(ClipType clip);
};

}  // namespace Brivo
