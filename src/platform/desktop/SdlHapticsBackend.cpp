/*
 * Plays a haptic impact as a rumble on an SDL game controller. The constructor starts SDL's
 * controller subsystem and records whether that worked; Impact does nothing if it failed,
 * otherwise it asks Impl for a controller and sends it the pulse that PulseFor picks. Impl keeps
 * the open handle between impacts and looks for another controller once that one is detached.
 */
#include "platform/desktop/SdlHapticsBackend.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace engine {

struct SdlHapticsBackend::Impl {
    bool subsystem = false;
    SDL_GameController* controller = nullptr;

    // The open controller if it is still attached, else the first one attached now, or null.
    SDL_GameController* Controller() {
        if (controller && SDL_GameControllerGetAttached(controller))
            return controller;
        if (controller)
            SDL_GameControllerClose(controller);
        controller = nullptr;
        // SDL_NumJoysticks counts plain joysticks too, so those SDL cannot treat as controllers
        // are skipped. One that fails to open leaves null, and the loop tries the next.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i))
                continue;
            controller = SDL_GameControllerOpen(i);
            if (controller)
                break;
        }
        return controller;
    }
};

SdlHapticsBackend::SdlHapticsBackend() : impl_(std::make_unique<Impl>()) {
    impl_->subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!impl_->subsystem)
        Log::Info(std::string("[Haptics] no game-controller support, impacts are not felt: ") +
                  SDL_GetError());
}

SdlHapticsBackend::~SdlHapticsBackend() {
    // The controller is closed before its subsystem shuts down, and the quit runs only to match an
    // init that succeeded.
    if (impl_->controller)
        SDL_GameControllerClose(impl_->controller);
    if (impl_->subsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlHapticsBackend::Pulse SdlHapticsBackend::PulseFor(HapticStrength strength) {
    switch (strength) {
        case HapticStrength::Light:
            return {0x2800, 0x4000, 40};
        case HapticStrength::Medium:
            return {0x6000, 0x8000, 70};
        case HapticStrength::Heavy:
            return {0xFFFF, 0xC000, 120};
    }
    // Reached only by a value outside the three cases; the zeroed pulse is no rumble.
    return {};
}

void SdlHapticsBackend::Impact(HapticStrength strength) {
    if (!impl_->subsystem)
        return;
    SDL_GameController* controller = impl_->Controller();
    if (!controller)
        return;
    const Pulse pulse = PulseFor(strength);
    // A controller without motors refuses the rumble; there is nothing else to play it on.
    SDL_GameControllerRumble(controller, pulse.lowFrequency, pulse.highFrequency, pulse.milliseconds);
}

}  // namespace engine
