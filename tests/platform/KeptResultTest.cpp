#include "platform/core/KeptResult.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Math.h"

namespace engine {
namespace {

// A result is reused only for the very same bits: any other inputs, including ones equal as values but not
// as bits (a negative zero), are worked out anew, and going back to earlier inputs works them out again.
TEST(KeptResultTest, WorksOutAgainWhenAnyBitOfTheInputsDiffers) {
    struct Case {
        const char* name;
        Vector3 second;
        bool workedOut;
    };
    const Vector3 first{1, 0, 2};
    const Case cases[] = {
        {"same inputs", {1, 0, 2}, false},
        {"one coordinate changed", {1, 0, 2.0001f}, true},
        {"negative zero", {1, -0.0f, 2}, true},
        {"not a number", {1, std::nanf(""), 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptResult<Vector3, float> kept;
        int calls = 0;
        auto sum = [&](Vector3 v) {
            return [&calls, v] {
                ++calls;
                return v.x + v.y + v.z;
            };
        };
        EXPECT_EQ(kept.Get(first, sum(first)), 3.0f);
        EXPECT_EQ(calls, 1);
        kept.Get(c.second, sum(c.second));
        EXPECT_EQ(calls, c.workedOut ? 2 : 1);
        EXPECT_EQ(kept.Get(first, sum(first)), 3.0f);
        EXPECT_EQ(calls, c.workedOut ? 3 : 1);
    }
}

}  // namespace
}  // namespace engine
