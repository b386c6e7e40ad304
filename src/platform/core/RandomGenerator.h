// A seedable pseudo-random sequence that gives the same numbers on every platform: std::mt19937 (whose output
// the C++ standard fixes bit for bit) with our own mappings to ranges, because the standard distributions
// differ between standard library implementations.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace engine {

class RandomGenerator {
  public:
    explicit RandomGenerator(int seed = 0);

    // Restarts the sequence; the same seed always gives the same numbers.
    void InitState(int seed);

    // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty (no number is drawn
    // then).
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive], both ends reachable; minInclusive when maxInclusive <=
    // minInclusive (no number is drawn then).
    float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1], both ends included.
    float value();

  private:
    std::uint32_t Next();

    // Seeded at the first draw: working out the generator's state costs more than most of its owners' other
    // set-up (a level makes dozens of particle systems, most of which never emit).
    std::optional<std::mt19937> engine_;
    std::uint32_t seed_ = 0;
};

}  // namespace engine
