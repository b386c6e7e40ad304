/*
 * Writes the version line once at start if a text widget is present; the timed hide is scheduled
 * with or without one.
 */
#include "services/DisplayAppVersion.h"

#include "platform/core/GameObject.h"
#include "platform/core/OperatingSystem.h"
#include "platform/ui/Text.h"

namespace Brivo {

void DisplayAppVersion::Start() {
    if (engine::Text* text = GetComponent<engine::Text>())
        text->text = "v" + engine::OperatingSystem::Version() + " b" + engine::OperatingSystem::BuildId();
    Invoke("Hide", kShownSeconds, [this] { gameObject()->SetActive(false); });
}

}  // namespace Brivo
