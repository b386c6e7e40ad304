// A tapping hand of two frames: every `frameInterval` seconds of real time the images of one frame are shown
// and those of the other hidden, starting with `frame0`.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

namespace engine {
class Image;
}

namespace Brivo {

class HandAnim : public engine::Behaviour {
  public:
    std::vector<engine::Ref<engine::Image>> frame0;
    std::vector<engine::Ref<engine::Image>> frame1;
    bool bFrame1 = false;
    float frameInterval = 0.33f;
    float nextFrameChange = 0;

    void Start() override;
    void Update() override;

  private:
    void ChangeFrame();
};

}  // namespace Brivo
