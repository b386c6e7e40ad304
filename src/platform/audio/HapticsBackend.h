// The three impact strengths and what a front end provides to play them (the desktop drives controller
// rumble; the default backend only records them).
#pragma once

namespace engine {

enum class HapticStrength { Light, Medium, Heavy };

// "light", "medium" or "heavy", as the trace writes them.
constexpr const char* ToString(HapticStrength strength) {
    switch (strength) {
        case HapticStrength::Light:
            return "light";
        case HapticStrength::Medium:
            return "medium";
        case HapticStrength::Heavy:
            return "heavy";
    }
    return "unknown";
}

struct HapticsBackend {
    virtual ~HapticsBackend() = default;
    virtual void Impact(HapticStrength strength) = 0;
};

}  // namespace engine
