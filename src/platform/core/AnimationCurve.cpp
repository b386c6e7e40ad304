/*
 * Keeps the keys in time order and interpolates between the two around the asked time. The
 * constructor sorts once, and Evaluate's binary search relies on that order.
 */
#include "platform/core/AnimationCurve.h"

#include <algorithm>
#include <utility>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order and form a step: with (0,0), (1,0),
    // (1,5), (2,5), time 1 gives 5.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::FromPairs(const std::vector<float>& pairs) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        keys.push_back({pairs[i], pairs[i + 1]});
    return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float time0, float value0, float time1, float value1) {
    return AnimationCurve({{time0, value0}, {time1, value1}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty())
        return 0;
    // Negated so that a NaN time ends here too; upper_bound would return end() for it.
    if (!(time > keys_.front().time))
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float span = b.time - a.time;
    return span > 0 ? a.value + (b.value - a.value) * ((time - a.time) / span) : b.value;
}

}  // namespace engine
