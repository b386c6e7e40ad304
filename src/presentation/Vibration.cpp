#include "presentation/Vibration.h"

#include "platform/audio/Haptics.h"

namespace Brivo {

void Vibration::PlaySlightVibe() {
    engine::Haptics::Play(engine::HapticStrength::Light);
}
void Vibration::PlaySlightLongVibe() {
    engine::Haptics::Play(engine::HapticStrength::Medium);
}
void Vibration::PlayDefaultVibe() {
    engine::Haptics::Play(engine::HapticStrength::Heavy);
}

// The facade has no vibrator behind it on any platform this build runs on.
void Vibration::CreateOneShot(long, int) {}
void Vibration::CreateWaveform(const std::vector<long>&, int) {}
void Vibration::CreateWaveform(const std::vector<long>&, const std::vector<int>&, int) {}
void Vibration::CreateVibrationEffect(const char*) {}
void Vibration::OldVibrate(long) {}
void Vibration::Cancel() {}

}  // namespace Brivo
