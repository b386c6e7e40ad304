/*
 * Swings a factor between 0 and 1 in unscaled time and blends the text's colour from it, skipping
 * the write when there is no text.
 */
#include "presentation/TapToPlayAnim.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace Brivo {

void TapToPlayAnim::Start() {
    text = gameObject()->GetComponent<engine::Text>();
    c0 = engine::Color(1, 1, 1, minAlpha);
    c1 = engine::Color::white();
    if (engine::Text* t = text.get())
        t->color = c1;
}

void TapToPlayAnim::Update() {
    // Exact comparison works because MoveTowards stops on the target instead of passing it.
    if (factor == targetFactor)
        targetFactor = targetFactor == 1 ? 0.0f : 1.0f;
    factor = engine::Mathf::MoveTowards(factor, targetFactor, engine::Time::unscaledDeltaTime() * speed);
    if (engine::Text* t = text.get())
        t->color = engine::Color::Lerp(c0, c1, factor);
}

}  // namespace Brivo
