// A UTF-8 label drawn inside its element's rectangle, in the engine's one font. fontSize is the line height
// in canvas units. A Text adds a RectTransform to its object when the object has none. Texts never catch the
// pointer. Text that does not fit is drawn anyway (it overflows the rectangle; nothing wraps).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Text final : public Component {
  public:
    enum class HorizontalAlignment { Left, Center, Right };
    enum class VerticalAlignment { Top, Middle, Bottom };

    std::string text;
    float fontSize = 60;
    Color color = Color::white();
    HorizontalAlignment alignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
    bool bold = false;
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.5f};
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    // In canvas units; down and to the right.
    Vector2 shadowOffset{4, -4};

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

  private:
    void OnAttached() override;

    bool enabled_ = true;
};

}  // namespace engine
