// A curve over time made of keys joined by straight lines: what a designer draws to shape a wait or a
// pulse (the lottery's slowing blinks, a switch's squash). Before the first key and after the last the end
// values hold; a curve without keys is 0 everywhere.
#pragma once

#include <vector>

namespace engine {

class AnimationCurve {
  public:
    struct Key {
        float time = 0;
        float value = 0;
    };

    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Key> keys);
    // From a designer's flat list t0, v0, t1, v1, ...; an odd last number is dropped.
    static AnimationCurve FromPairs(const std::vector<float>& pairs);
    static AnimationCurve Linear(float time0, float value0, float time1, float value1);
    static AnimationCurve Constant(float value) { return AnimationCurve({{0, value}}); }

    float Evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }

  private:
    std::vector<Key> keys_;
};

}  // namespace engine
