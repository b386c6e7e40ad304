/*
 * Derives the colour and fill share an image is drawn with from its fields and the button linked
 * to it.
 */
#include "platform/ui/Image.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void Image::OnAttached() {
    if (!gameObject()->GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
}

Color Image::effectiveColor() const {
    const Button* button = tintedBy_.get();
    // Dimming needs the link to hold from both sides and looks only at the button's interactable
    // flag: a button that is merely disabled or inactive leaves the colour alone.
    if (!button || button->targetGraphic() != this || button->interactable)
        return color;
    return {color.r * kDisabledTint.r, color.g * kDisabledTint.g, color.b * kDisabledTint.b,
            color.a * kDisabledTint.a};
}

float Image::drawnFill() const {
    return fillMethod == FillMethod::None ? 1.0f : Mathf::Clamp01(fillAmount);
}

}  // namespace engine
