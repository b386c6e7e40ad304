/*
 * Resolves a name to an active button, then to its screen point; false when either step fails.
 */
#include "app/UiLookup.h"

#include "platform/ui/UiEventSystem.h"

namespace app {

bool ScreenPointOfActiveButton(const std::string& name, engine::Vector2& screenPixels) {
    engine::Button* button = engine::UiEventSystem::FindActiveButton(name);
    return button && engine::UiEventSystem::ScreenPointOfButton(button, screenPixels);
}

}  // namespace app
