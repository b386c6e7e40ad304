/*
 * Keeps the first instance alive across scene loads and stores the due time of the next
 * notification, computed as the current time plus a delay chosen by the test switch.
 */
#include "services/PM.h"

#include <chrono>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/store/Prefs.h"

namespace Brivo {

namespace {

constexpr long long kTestDelaySeconds = 60;
constexpr long long kDaySeconds = 24 * 60 * 60;

}  // namespace

void PM::Awake() {
    // A later copy leaves here before it is detached or kept, so it stays an ordinary scene object
    // until its Start destroys it.
    if (instance_.get())
        return;
    transform()->SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(gameObject());
    instance_.Reset(this);
}

void PM::Start() {
    if (instance_.get() != this)
        engine::Destroy(gameObject());
}

void PM::RegisterNotification() {
    if (test)
        LevelWinNotificationSeconds();
    else
        LevelWinNotification();
}

void PM::LevelWinNotificationSeconds() {
    StoreDueIn(kTestDelaySeconds);
}

void PM::LevelWinNotification() {
    StoreDueIn(kDaySeconds);
}

void PM::StoreDueIn(long long seconds) {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    // With the clock at 1000 and a delay of 60, 1060 is stored; a new registration overwrites the
    // former due time.
    engine::Prefs::SetInt("SheduledLocalNotificationTime", static_cast<int>(now + seconds));
    engine::Prefs::Save();
}

}  // namespace Brivo
