#include "presentation/FallingBallSfxManager.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "platform/store/Prefs.h"
#include "presentation/Vibration.h"

namespace Brivo {

namespace {

void ShowAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (const auto& object : objects)
        if (object)
            object->SetActive(shown);
}

}  // namespace

FallingBallSfxManager* FallingBallSfxManager::Instance() {
    return engine::Singleton<FallingBallSfxManager>::Get("FallingBallSfxManager", false);
}

bool FallingBallSfxManager::sfxEnabled() {
    return engine::Prefs::GetInt("sfxEnabled", 1) == 1;
}
void FallingBallSfxManager::SetSfxEnabled(bool enabled) {
    engine::Prefs::SetInt("sfxEnabled", enabled ? 1 : 0);
    engine::Prefs::Save();
}
bool FallingBallSfxManager::vibrationEnabled() {
    return engine::Prefs::GetInt("vibrationEnabled", 1) == 1;
}
void FallingBallSfxManager::SetVibrationEnabled(bool enabled) {
    engine::Prefs::SetInt("vibrationEnabled", enabled ? 1 : 0);
    engine::Prefs::Save();
}

void FallingBallSfxManager::Start() {
    audioSources.clear();
    for (const auto& clip : clips) {
        auto* source = gameObject()->AddComponent<engine::AudioSource>();
        source->clip = clip;
        audioSources.emplace_back(source);
    }
    UpdateSfxObject();
}

void FallingBallSfxManager::PlaySound(ClipType clip) {
    PlaySound(clip, 1.0f, 1.0f);
}

void FallingBallSfxManager::PlaySound(ClipType clip, float volume, float pitch) {
    if (!sfxEnabled())
        return;
    const auto index = static_cast<std::size_t>(clip);
    engine::AudioSource* source = index < audioSources.size() ? audioSources[index].get() : nullptr;
    if (!source) {
        engine::Log::Error(std::string("[Zelmo] FallingBallSfxManager has no source for ") + ToString(clip));
        return;
    }
    source->volume = volume;
    source->pitch = pitch;
    source->Play();
}

void FallingBallSfxManager::SwitchSoundEnabled() {
    // The click plays under the old setting: heard when sound goes off, not when it comes on.
    PlaySound(ClipType::switchSound);
    SetSfxEnabled(!sfxEnabled());
    UpdateSfxObject();
}

void FallingBallSfxManager::SwitchVibrationEnabled() {
    PlaySound(ClipType::switchSound);
    SetVibrationEnabled(!vibrationEnabled());
    UpdateVibrationObject();
    if (vibrationEnabled())
        Vibration::PlaySlightVibe();
}

void FallingBallSfxManager::UpdateSfxObject() {
    const bool on = sfxEnabled();
    ShowAll(soundOnObjects, on);
    ShowAll(soundOffObjects, !on);
}

void FallingBallSfxManager::UpdateVibrationObject() {
    const bool on = vibrationEnabled();
    ShowAll(vibrationOnObjects, on);
    ShowAll(vibrationOffObjects, !on);
}

const char* FallingBallSfxManager::ToString(ClipType clip) {
    switch (clip) {
        case ClipType::scoreUp:
            return "scoreUp";
        case ClipType::switchSound:
            return "switchSound";
        case ClipType::loose:
            return "loose";
        case ClipType::fireworks1:
            return "fireworks1";
        case ClipType::fireworks2:
            return "fireworks2";
        case ClipType::fireworks3:
            return "fireworks3";
        case ClipType::trainHorn1:
            return "trainHorn1";
        case ClipType::trainHorn2:
            return "trainHorn2";
        case ClipType::trainHorn3:
            return "trainHorn3";
        case ClipType::carDrift:
            return "carDrift";
        case ClipType::explosion:
            return "explosion";
        case ClipType::shootCar:
            return "shootCar";
        case ClipType::levelWin:
            return "levelWin";
        case ClipType::coin:
            return "coin";
        case ClipType::lotteryBlink:
            return "lotteryBlink";
        case ClipType::dailyBonusReward:
            return "dailyBonusReward";
    }
    return "unknown";
}

}  // namespace Brivo
