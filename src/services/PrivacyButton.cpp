/*
 * Links a click on the object's own button to the system's opening of the configured page; an
 * object without a Button component gets no handler.
 */
#include "services/PrivacyButton.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
#include "platform/net/ServicesConfig.h"
#include "platform/ui/Button.h"

namespace Brivo {

void PrivacyButton::Start() {
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick.Add(this, &PrivacyButton::OpenPrivacyLink);
}

void PrivacyButton::OpenPrivacyLink() {
    // Read at each click, not at start, so the address current at that moment is used. An empty
    // one is logged and nothing opens.
    const std::string& page = engine::ServicesConfig::Current().privacyUrl;
    if (page.empty()) {
        engine::Log::Error("[Zelmo] PrivacyButton: no privacy page is configured");
        return;
    }
    engine::OperatingSystem::OpenURL(page);
}

}  // namespace Brivo
