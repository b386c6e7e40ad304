// A clickable element. The UiEventSystem calls Click() when the pointer goes down and comes back up over the
// same button. A Button adds a RectTransform to its object when the object has none; what catches the pointer
// is an Image (raycastTarget) on the button's object or below it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace engine {

class Image;

class Button final : public Component {
  public:
    bool interactable = true;
    // Listeners: onClick.Add(owner, std::function<void()>) or onClick.Add(object, &T::Method).
    Event<> onClick;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Interactable, enabled and on an object active in the hierarchy.
    bool IsInteractable() const;
    // Raises onClick when IsInteractable().
    void Click();

    // The image drawn dimmed while the button is not interactable, or null. Defaults to the Image on the
    // button's object when there is one as the button is added.
    Image* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Image* image);

  private:
    void OnAttached() override;

    bool enabled_ = true;
    Ref<Image> targetGraphic_;
};

}  // namespace engine
