// Haptic impacts on the desktop: a rumble pulse on the first attached game controller, stronger and longer
// for heavier impacts; without a controller an impact does nothing (listeners, such as the trace, still hear
// it through Haptics). Controllers plugged in later are found on the next impact.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/HapticsBackend.h"

namespace engine {

class SdlHapticsBackend final : public HapticsBackend {
  public:
    struct Pulse {
        std::uint16_t lowFrequency = 0;  // rumble motor strengths, 0..0xFFFF
        std::uint16_t highFrequency = 0;
        std::uint32_t milliseconds = 0;
    };

    // Starts SDL's game-controller subsystem; without it impacts do nothing.
    SdlHapticsBackend();
    ~SdlHapticsBackend() override;
    SdlHapticsBackend(const SdlHapticsBackend&) = delete;
    SdlHapticsBackend& operator=(const SdlHapticsBackend&) = delete;

    void Impact(HapticStrength strength) override;

    static Pulse PulseFor(HapticStrength strength);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
