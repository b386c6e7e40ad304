// Three haptic strengths through the haptics package. Callers check the vibration setting themselves. The
// low-level vibrator facade below is kept for callers written against it; nothing in the game calls it, and
// it neither vibrates nor falls back to a plain vibration.
#pragma once

#include <vector>

namespace Brivo {

class Vibration {
  public:
    static void PlaySlightVibe();      // light impact
    static void PlaySlightLongVibe();  // medium impact
    static void PlayDefaultVibe();     // heavy impact

    static void CreateOneShot(long milliseconds, int amplitude = -1);
    static void CreateWaveform(const std::vector<long>& timings, int repeat);
    static void CreateWaveform(const std::vector<long>& timings, const std::vector<int>& amplitudes,
                               int repeat);
    static void CreateVibrationEffect(const char* predefinedEffect);
    static void OldVibrate(long milliseconds);
    static void Cancel();
    static bool HasVibrator() { return false; }
    static bool HasAmplituideControl() { return false; }
    static int getSDKInt() { return -1; }
    static bool isAndroid() { return true; }
};

}  // namespace Brivo
