/*
 * Looks the strength up in a fixed table of pulse lengths and hands the result straight to the
 * page's JavaScript, keeping no state.
 */
#include "platform/web/BrowserHapticsBackend.h"

#include <emscripten.h>

namespace engine {
namespace {

EM_JS(void, brivo_vibrate, (int milliseconds), {
    if (typeof navigator != "undefined" && navigator.vibrate)
        navigator.vibrate(milliseconds);
});

}  // namespace

int BrowserHapticsBackend::MillisecondsFor(HapticStrength strength) {
    switch (strength) {
        case HapticStrength::Light:
            return 10;
        case HapticStrength::Medium:
            return 20;
        case HapticStrength::Heavy:
            return 40;
    }
    // A strength outside the three cases gives 0, a pulse of no length.
    return 0;
}

void BrowserHapticsBackend::Impact(HapticStrength strength) {
    brivo_vibrate(MillisecondsFor(strength));
}

}  // namespace engine
