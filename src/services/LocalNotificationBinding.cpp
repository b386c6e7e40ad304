/*
 * Hooks the pause handler to the application's pause event at start and removes the same pair on
 * destruction, so that event keeps no entry for an object that is gone.
 */
#include "services/LocalNotificationBinding.h"

#include "services/ApplicationPauseHelper.h"

namespace Brivo {

void LocalNotificationBinding::Start() {
    ApplicationPauseHelper::ApplicationPausedEvent.Add(this, &LocalNotificationBinding::ApplicationPaused);
}

void LocalNotificationBinding::OnDestroy() {
    ApplicationPauseHelper::ApplicationPausedEvent.Remove(this, &LocalNotificationBinding::ApplicationPaused);
}

}  // namespace Brivo
