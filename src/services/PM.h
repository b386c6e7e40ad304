// Records when the next local notification is due: whole seconds since 1970-01-01 00:00 UTC under
// "SheduledLocalNotificationTime", 60 s ahead with `test` set, else 24 h ahead. One instance, kept across
// scene loads; a later copy destroys itself at start.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace Brivo {

class PM : public engine::Behaviour {
  public:
    static PM* Instance() { return instance_.get(); }

    bool test = false;

    void Awake() override;
    void Start() override;

    void RegisterNotification();
    void LevelWinNotificationSeconds();
    void LevelWinNotification();

  private:
    static void StoreDueIn(long long seconds);

    static inline engine::Ref<PM> instance_;
};

}  // namespace Brivo
