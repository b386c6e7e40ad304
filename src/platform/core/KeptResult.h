// A calculation's result kept with the inputs it came from, worked out again only when the inputs differ in
// any bit: per-frame code that asks the same question frame after frame (the turn of an unchanged step, the
// angle between two rotations at rest, the path of a car that has not moved) pays for it once. Comparing
// bits, not values, keeps a result only where the calculation would give the very same bits again.
#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

template <class Inputs, class Result>
class KeptResult {
    static_assert(std::is_trivially_copyable_v<Inputs>, "the inputs are compared by their bits");

  public:
    // The result for `inputs`: `work()` when they differ from the last ones (or at the first call), else the
    // kept one.
    template <class Work>
    const Result& Get(const Inputs& inputs, Work&& work) {
        if (!known_ || std::memcmp(&inputs, &inputs_, sizeof(Inputs)) != 0) {
            result_ = work();
            inputs_ = inputs;
            known_ = true;
        }
        return result_;
    }

  private:
    Inputs inputs_{};
    Result result_{};
    bool known_ = false;
};

}  // namespace engine
