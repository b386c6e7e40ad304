/*
 * Derives the lit lamp from the time since enabling, so no lamp index is stored.
 */
#include "content/AlternatingBlink.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace content {

int AlternatingBlink::litLamp() const {
    if (lamps.empty())
        return -1;
    // With 2 lamps and a period of 0.45, 1.0 s gives floor(2.22) = 2 and 2 mod 2 = lamp 0. A
    // period of zero or less keeps lamp 0 lit.
    const float step = period > 0 ? std::floor(elapsed_ / period) : 0;
    return static_cast<int>(std::fmod(step, static_cast<float>(lamps.size())));
}

void AlternatingBlink::OnEnable() {
    elapsed_ = 0;
    Light();
}

void AlternatingBlink::Update() {
    elapsed_ += engine::Time::unscaledDeltaTime();
    // Far from zero the float loses the fraction; one full round of the lamps changes nothing.
    const float round = period * static_cast<float>(lamps.size());
    if (round > 0 && elapsed_ >= round)
        elapsed_ = std::fmod(elapsed_, round);
    Light();
}

void AlternatingBlink::Light() {
    const int lit = litLamp();
    for (int i = 0; i < static_cast<int>(lamps.size()); ++i)
        if (lamps[static_cast<std::size_t>(i)])
            lamps[static_cast<std::size_t>(i)]->SetActive(i == lit);
}

}  // namespace content
