// Designer curves: straight lines between keys, end values held outside them.
#include <gtest/gtest.h>

#include "platform/core/AnimationCurve.h"

namespace engine {
namespace {

TEST(AnimationCurveTest, EvaluatesBetweenKeysAndHoldsTheEnds) {
    // Keys given out of order are sorted; an odd last number of a flat list is dropped.
    const AnimationCurve curve = AnimationCurve::FromPairs({1, 0.4f, 0, 0.05f, 0.5f, 0.1f, 7});
    ASSERT_EQ(curve.keys().size(), 3u);
    struct Case {
        float t, value;
    };
    for (const Case c : {Case{-1, 0.05f}, Case{0, 0.05f}, Case{0.25f, 0.075f}, Case{0.5f, 0.1f},
                         Case{0.75f, 0.25f}, Case{1, 0.4f}, Case{3, 0.4f}})
        EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-6f) << c.t;
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    EXPECT_EQ(AnimationCurve::Constant(2).Evaluate(-5), 2.0f);
    // Two keys at one time: a step.
    const AnimationCurve step({{0, 0}, {0.5f, 0}, {0.5f, 1}, {1, 1}});
    EXPECT_EQ(step.Evaluate(0.49f), 0.0f);
    EXPECT_EQ(step.Evaluate(0.51f), 1.0f);
}

}  // namespace
}  // namespace engine
