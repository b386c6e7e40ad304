// Clips the children of its element to the element's rectangle: what lies outside is neither drawn nor hit
// (a slider's pages beside the one in view, a shine sweeping across a button). Masks nest: a child of two
// masks shows only where both let it. The element's own image and text are not clipped by it. A RectMask
// adds a RectTransform to its object when the object has none.
#pragma once

#include "platform/core/Component.h"

namespace engine {

class RectMask final : public Component {
  public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

  private:
    void OnAttached() override;

    bool enabled_ = true;
};

}  // namespace engine
