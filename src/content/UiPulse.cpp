/*
 * Scales the element by a sine around the scale read in Awake, by default between 0.93 and 1.07
 * times; `period` must not be zero.
 */
#include "content/UiPulse.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace content {

void UiPulse::Awake() {
    baseScale_ = transform()->localScale();
}

void UiPulse::Update() {
    const float phase = 2.0f * engine::Mathf::PI * engine::Time::unscaledTime() / period;
    transform()->SetLocalScale(baseScale_ * (1.0f + amplitude * std::sin(phase)));
}

}  // namespace content
