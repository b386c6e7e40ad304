// Turns the platform's pause and focus reports into one pause event: a report that changes nothing raises
// nothing.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace Brivo {

class ApplicationPauseHelper : public engine::Behaviour {
  public:
    static inline bool IsApplicationPaused = false;
    static inline engine::Event<bool> ApplicationPausedEvent;

    void OnApplicationPause(bool paused) override { SetPauseState(paused); }
    void OnApplicationFocus(bool hasFocus) override { SetPauseState(!hasFocus); }

    static void SetPauseState(bool paused);
};

}  // namespace Brivo
