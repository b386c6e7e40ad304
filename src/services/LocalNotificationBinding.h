// Where local notifications would be scheduled and cleared when the application pauses or the level
// changes. This build delivers none: the handlers do nothing.
#pragma once

#include "platform/core/Behaviour.h"

namespace Brivo {

class LocalNotificationBinding : public engine::Behaviour {
  public:
    static inline bool test = true;

    void Start() override;
    void OnDestroy() override;

    void ApplicationPaused(bool) {}
    void ClearNotifications() {}
    void GameManager_OnCityChanged(int) {}
};

}  // namespace Brivo
