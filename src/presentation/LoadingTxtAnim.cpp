#include "presentation/LoadingTxtAnim.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace Brivo {

void LoadingTxtAnim::Start() {
    text = gameObject()->GetComponent<engine::Text>();
    Change();
}

void LoadingTxtAnim::Update() {
    if (engine::Time::unscaledTime() > nextChangeTime)
        Change();
}

void LoadingTxtAnim::Change() {
    if (engine::Text* t = text.get()) {
        const bool any = !suffixes.empty();
        t->text = txt + (any ? suffixes[static_cast<std::size_t>(currentSuffixIndex)] : std::string());
    }
    if (!suffixes.empty())
        currentSuffixIndex = (currentSuffixIndex + 1) % static_cast<int>(suffixes.size());
    nextChangeTime = engine::Time::unscaledTime() + changeInterval;
}

}  // namespace Brivo
