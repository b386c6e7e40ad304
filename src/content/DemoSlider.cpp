/*
 * Moves a UI element along an eased path measured in unscaled time.
 */
#include "content/DemoSlider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

namespace content {

using namespace engine;

float DemoSlider::Progress(float elapsed, float duration) {
    // Written as a negation so that NaN also counts as already arrived.
    if (!(duration > 0))
        return 1;
    const float t = Mathf::Clamp01(elapsed / duration);
    const float left = 1 - t;
    // Cubic ease-out: halfway through the time, 1 - 0.125 = 0.875 of the way is done.
    return 1 - left * left * left;
}

void DemoSlider::Start() {
    startTime_ = Time::unscaledTime();
    // Places the element at once.
    Update();
}

void DemoSlider::Update() {
    RectTransform* rect = RectTransform::Of(gameObject());
    if (!rect)
        return;
    rect->SetLocalPosition(Vector2::Lerp(from, to, Progress(Time::unscaledTime() - startTime_, duration)));
}

}  // namespace content
