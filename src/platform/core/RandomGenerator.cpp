#include "platform/core/RandomGenerator.h"

#include <algorithm>

namespace engine {

RandomGenerator::RandomGenerator(int seed) {
    InitState(seed);
}

void RandomGenerator::InitState(int seed) {
    // Negative seeds wrap to their two's-complement bit pattern, so every int is a distinct seed.
    seed_ = static_cast<std::uint32_t>(seed);
    engine_.reset();
}

std::uint32_t RandomGenerator::Next() {
    if (!engine_)
        engine_.emplace(seed_);
    return static_cast<std::uint32_t>((*engine_)());
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive)
        return minInclusive;
    // Lemire's multiply-and-shift: the high word of draw * span is the result. Draws whose low word falls
    // below 2^32 mod span would make some results more likely than others; they are rejected and redrawn, so
    // every value is equally likely. The span of two ints always fits in 32 unsigned bits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    std::uint64_t product = static_cast<std::uint64_t>(Next()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(Next()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(product >> 32));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    if (!(maxInclusive > minInclusive))
        return minInclusive;
    // t takes 2^32 evenly spaced values from exactly 0 to exactly 1. The two-product form of the
    // interpolation gives exactly the ends at t = 0 and t = 1 (min + (max - min) * t may round past max), and
    // double precision keeps the inner values within rounding of the ideal; the clamp only guards that
    // rounding.
    const double t = static_cast<double>(Next()) / 4294967295.0;
    const double v = (1.0 - t) * minInclusive + t * maxInclusive;
    return std::clamp(static_cast<float>(v), minInclusive, maxInclusive);
}

float RandomGenerator::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
