// Text in the 3D scene: one or more lines ('\n') in the object's local XY plane, reading along +X, seen from
// its -Z side, anchored at the object's position (centre of the block for Center; left or right end of each
// line for Left or Right, vertically centred). characterSize is the line height in world units before the
// Transform's scale. With billboard set it faces the camera instead.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class TextMesh final : public Component {
  public:
    enum class Alignment { Left, Center, Right };

    std::string text;
    float characterSize = 1;
    // The font size that code measuring the text works in (0: the font's own); drawing uses characterSize.
    int fontSize = 0;
    Color color = Color::white();
    Alignment alignment = Alignment::Center;
    bool bold = false;
    bool billboard = false;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

  private:
    bool enabled_ = true;
};

}  // namespace engine
