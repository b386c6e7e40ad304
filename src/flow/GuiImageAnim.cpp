/*
 * Fades an image in or out by moving its alpha a little each frame, and switches the button and
 * object to match. Show and Hide only choose the target, note the start time and enable the
 * component; Update does the fading and disables it on arrival. Showing, hiding and SetColor all
 * run SetUp first, so the original colour is captured even if they come before Awake.
 */
#include "flow/GuiImageAnim.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace Brivo {

namespace {
// Alpha difference at which Update jumps to the target and ends the fade.
constexpr float kArriveAlpha = 0.03f;
}

void GuiImageAnim::Awake() {
    SetUp();
}

void GuiImageAnim::SetUp() {
    // A second pass after a hide would read the faded colour as the show colour, and the image
    // would stay at alpha 0 for good.
    if (setUp_)
        return;
    setUp_ = true;
    image_.Reset(GetComponent<engine::Image>());
    button_.Reset(GetComponent<engine::Button>());
    if (!image_)
        engine::Log::Error("[Zelmo] GuiImageAnim without an image: " + gameObject()->name());
    showColor_ = image_ ? image_->color : engine::Color::white();
    hideColor_ = showColor_;
    hideColor_.a = 0;
    if (hideImmediatelyAtAwake) {
        if (image_)
            image_->color = hideColor_;
        SetButtonInteractable(false);
        if (disableObjectOnHide)
            gameObject()->SetActive(false);
        if (image_)
            image_->SetEnabled(false);
    }
    // No fade is due yet. Show and Hide enable the component after calling SetUp, so this line
    // doesn't cancel them.
    SetEnabled(false);
}

void GuiImageAnim::SetButtonInteractable(bool interactable) {
    if (button_)
        button_->interactable = interactable;
}

void GuiImageAnim::SetObjectActive(bool active) {
    if (disableObjectOnHide)
        gameObject()->SetActive(active);
}

void GuiImageAnim::Show() {
    SetUp();
    SetButtonInteractable(true);
    fadeStart_ = engine::Time::unscaledTime();
    show = true;
    SetEnabled(true);
    if (image_)
        image_->SetEnabled(true);
    SetObjectActive(true);
}

void GuiImageAnim::ShowWithoutAnim() {
    SetUp();
    SetButtonInteractable(true);
    // A fade still running needs no stop: Update finds the alpha already at its target and
    // finishes.
    show = true;
    if (image_) {
        image_->color = showColor_;
        image_->SetEnabled(true);
    }
    SetObjectActive(true);
}

void GuiImageAnim::Hide() {
    SetUp();
    SetButtonInteractable(false);
    fadeStart_ = engine::Time::unscaledTime();
    show = false;
    SetEnabled(true);
}

void GuiImageAnim::HideImmediately() {
    SetUp();
    SetButtonInteractable(false);
    show = false;
    if (image_) {
        image_->color = hideColor_;
        image_->SetEnabled(false);
    }
    SetEnabled(false);
    SetObjectActive(false);
}

void GuiImageAnim::SetColor(engine::Color newShowColor) {
    SetUp();
    showColor_ = newShowColor;
    hideColor_ = newShowColor;
    hideColor_.a = 0;
    // Applied at once, so a fade under way jumps to its end colour.
    if (image_)
        image_->color = show ? showColor_ : hideColor_;
}

void GuiImageAnim::Update() {
    engine::Image* image = image_.get();
    if (!image) {
        SetEnabled(false);
        return;
    }
    // Share of the remaining difference covered in this frame. With speed 0.5 it is 0.1 after 0.2
    // s and reaches 1 after 2 s, which ends any fade.
    const float t = (engine::Time::unscaledTime() - fadeStart_) * speed;
    const engine::Color target = show ? showColor_ : hideColor_;
    if (std::fabs(image->color.a - target.a) <= kArriveAlpha) {
        image->color = target;
        SetEnabled(false);
        if (show) {
            SetButtonInteractable(true);
        } else {
            // Hide leaves the image and object on so that the fade can be seen; they are switched
            // off only now that it is over.
            image->SetEnabled(false);
            SetButtonInteractable(false);
            SetObjectActive(false);
        }
        return;
    }
    image->color = engine::Color::Lerp(image->color, target, std::fmin(t, 1.0f));
}

}  // namespace Brivo
