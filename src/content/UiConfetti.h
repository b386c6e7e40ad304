// A burst of confetti falling over a board: each time it is switched on, its pieces (images made once) drop
// from above the top edge with a sway, on real time, and come to rest below the bottom edge. Its draws come
// from its own generator, never from the game's sequence.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/RandomGenerator.h"

namespace engine {
class Image;
}

namespace content {

class UiConfetti : public engine::Behaviour {
  public:
    // Makes `count` pieces under this object, in the given colours.
    void Build(int count, const std::vector<engine::Color>& colors);

    void OnEnable() override;
    void Update() override;

  private:
    struct Piece {
        engine::Ref<engine::Image> image;
        engine::Vector2 start;
        float delay = 0;
        float speed = 0;
        float sway = 0;
        float phase = 0;
    };

    std::vector<Piece> pieces_;
    engine::RandomGenerator random_{1234};
    float age_ = 0;
};

}  // namespace content
