/*
 * Gates clicks on the button's state and keeps a two-way link with the image it dims: the button
 * holds the image, and the image refers back through tintedBy_.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void Button::OnAttached() {
    if (!gameObject()->GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
    SetTargetGraphic(gameObject()->GetComponent<Image>());
}

bool Button::IsInteractable() const {
    return interactable && enabled_ && gameObject()->activeInHierarchy() &&
           !gameObject()->isMarkedForDestroy();
}

void Button::Click() {
    if (IsInteractable())
        onClick.Invoke();
}

void Button::SetTargetGraphic(Image* image) {
    Image* old = targetGraphic_.get();
    // Another button may have claimed the old image in the meantime, so its back link is cleared
    // only while it still names this button.
    if (old && old->tintedBy_.get() == this)
        old->tintedBy_.Reset();
    targetGraphic_.Reset(image);
    if (image)
        image->tintedBy_.Reset(this);
}

}  // namespace engine
