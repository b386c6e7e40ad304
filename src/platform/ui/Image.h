// A coloured picture filling its element's rectangle: a sprite (null = plain rectangle) tinted by `color`,
// with an optional partial fill (progress bars, radial timers). An Image adds a RectTransform to its object
// when the object has none. Disabled images are neither drawn nor hit; raycastTarget decides whether the
// image catches the pointer (a fully transparent image still does, which makes invisible tap zones).
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

struct Sprite;
class Button;

class Image final : public Component {
  public:
    enum class FillMethod {
        None,        // the whole picture
        Horizontal,  // fillOrigin 0: from the left edge, 1: from the right edge
        Vertical,    // fillOrigin 0: from the bottom edge, 1: from the top edge
        Radial360,   // a pie from fillOrigin 0: bottom, 1: right, 2: top, 3: left; clockwise when
                     // fillClockwise
    };

    Color color = Color::white();
    std::shared_ptr<const Sprite> sprite;
    // The drawn share, 0..1 (values outside are clamped when drawn); used unless fillMethod is None.
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;
    // Draws the sprite at a square aspect centred in the rectangle instead of stretching it.
    bool preserveAspect = false;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // `color`, dimmed while this image is the target graphic of a button that is not interactable.
    Color effectiveColor() const;
    // The share actually drawn: 1 without a fill method, else fillAmount clamped to 0..1.
    float drawnFill() const;

    // Multiplies the colour of a non-interactable button's target graphic.
    static constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  private:
    friend class Button;
    void OnAttached() override;

    bool enabled_ = true;
    Ref<Button> tintedBy_;
};

}  // namespace engine
