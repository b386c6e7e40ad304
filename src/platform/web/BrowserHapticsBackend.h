// Haptic impacts in the browser: a short vibration (navigator.vibrate), longer for heavier impacts, where the
// phone's browser offers it; elsewhere an impact does nothing (listeners, such as the trace, still hear it
// through Haptics).
#pragma once

#include "platform/audio/HapticsBackend.h"

namespace engine {

class BrowserHapticsBackend final : public HapticsBackend {
  public:
    void Impact(HapticStrength strength) override;

    static int MillisecondsFor(HapticStrength strength);
};

}  // namespace engine
