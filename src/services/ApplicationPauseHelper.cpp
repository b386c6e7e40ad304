/*
 * Stores the shared pause state before raising its event, and only on a change.
 */
#include "services/ApplicationPauseHelper.h"

namespace Brivo {

void ApplicationPauseHelper::SetPauseState(bool paused) {
    if (paused == IsApplicationPaused)
        return;
    IsApplicationPaused = paused;
    ApplicationPausedEvent.Invoke(paused);
}

}  // namespace Brivo
