// Fades one image between its show colour (its colour at set-up) and the same colour with alpha 0, on real
// time, so it keeps fading while the game's time scale is 0. The per-frame step runs only during a fade.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Brivo {

class GuiImageAnim : public engine::Behaviour {
  public:
    float speed = 0.5f;
    bool hideImmediatelyAtAwake = false;
    bool disableObjectOnHide = false;
    bool show = false;

    void Awake() override;
    void Update() override;

    void Show();
    void Hide();
    void ShowWithoutAnim();
    void HideImmediately();
    void SetColor(engine::Color newShowColor);

    engine::Color showColor() const { return showColor_; }

  private:
    void SetUp();
    void SetButtonInteractable(bool interactable);
    void SetObjectActive(bool active);

    engine::Ref<engine::Image> image_;
    engine::Ref<engine::Button> button_;
    engine::Color showColor_{};
    engine::Color hideColor_{};
    float fadeStart_ = 0;
    bool setUp_ = false;
};

}  // namespace Brivo
