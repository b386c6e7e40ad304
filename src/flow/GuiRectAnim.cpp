/*
 * Slides an element between its place on the canvas and a spot outside it. Show and Hide pick the
 * target and start the clock, Update moves the element and disables the component on arrival, and
 * the related images and objects are switched as the slide starts. All of this depends on SetUp,
 * which records the show position and the canvas and element sizes once; showing and hiding do
 * nothing further when it finds no canvas.
 */
#include "flow/GuiRectAnim.h"

#include <cmath>

#include "flow/GuiImageAnim.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Brivo {

namespace {
// Distance at which Update puts the element exactly on its target and stops.
constexpr float kArriveDistance = 0.03f;
}

void GuiRectAnim::Awake() {
    SetUp();
}

bool GuiRectAnim::SetUp() {
    if (setUp_)
        return true;
    button_.Reset(GetComponent<engine::Button>());
    engine::RectTransform* rect = engine::RectTransform::Of(gameObject());
    engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    // setUp_ stays false on this path, so the next call looks for a canvas again.
    if (!canvas) {
        gameObject()->SetActive(false);
        engine::Log::Error("canvas==null " + gameObject()->name());
        return false;
    }
    canvasRect_ = canvas->rect();
    rect_ = rect->rect();
    // Must come before the Show below, which calls SetUp again and would otherwise recurse without
    // end.
    setUp_ = true;
    showPos_ = transform()->localPosition();
    // Final for the custom direction only; for the others RecomputeHidePosition replaces it before
    // it is used to show or hide.
    hidePos_ = showPos_ + engine::Vector3(hideOrDeltaPos.x, hideOrDeltaPos.y, 0);
    if (showShowAnimAtAwake) {
        RecomputeHidePosition();
        transform()->SetLocalPosition(hidePos_);
        Show();
    }
    if (hideImmediatelyAtAwake) {
        RecomputeHidePosition();
        show = false;
        transform()->SetLocalPosition(hidePos_);
        if (disableObjectOnHide)
            gameObject()->SetActive(false);
    }
    // With showShowAnimAtAwake the slide has just begun and needs Update to keep running.
    if (!showShowAnimAtAwake)
        SetEnabled(false);
    return true;
}

void GuiRectAnim::RecomputeHidePosition() {
    // A custom offset is kept exactly as it was set.
    if (myDirection == AnimDirection::custom)
        return;
    const bool vertical = myDirection == AnimDirection::up || myDirection == AnimDirection::down;
    const float c = vertical ? canvasRect_.height : canvasRect_.width;
    const float e = vertical ? rect_.height : rect_.width;
    // Canvas height 1000, element height 200 and zakladka 0.01 give 510 + 102 = 612. A centred
    // element is just out of view at 600, so 12 is the margin. Direction up then yields (0, 612),
    // left or right use the widths.
    const float offset = c * (zakladka + 0.5f) + e * (zakladka + 0.5f);
    switch (myDirection) {
        case AnimDirection::up:
            hideOrDeltaPos = {0, offset};
            break;
        case AnimDirection::down:
            hideOrDeltaPos = {0, -offset};
            break;
        case AnimDirection::right:
            hideOrDeltaPos = {offset, 0};
            break;
        case AnimDirection::left:
            hideOrDeltaPos = {-offset, 0};
            break;
        case AnimDirection::custom:
            break;
    }
    const engine::Vector3 delta(hideOrDeltaPos.x, hideOrDeltaPos.y, 0);
    // Measured from the show position, so a change made by SetShowPosition reaches the hidden
    // position at the next Hide.
    hidePos_ = showPos_ + delta;
    if (useOppositeExitDirection)
        oppositeHidePos_ = showPos_ - delta;
}

void GuiRectAnim::SetButtonInteractable(bool interactable) {
    if (button_ && !dontChangeButton)
        button_->interactable = interactable;
}

void GuiRectAnim::ShowRelated(bool shown) {
    // The images fade at their own speed, whereas the objects below switch at once.
    for (const auto& anim : relatedImageAnims) {
        if (!anim)
            continue;
        if (shown)
            anim->Show();
        else
            anim->Hide();
    }
    for (const auto& object : relatedObjects)
        if (object)
            object->SetActive(shown);
}

void GuiRectAnim::Show(const Callback& callback) {
    if (!SetUp())
        return;
    // The first show always starts from the edge. Clearing show matters as well: if it was preset
    // to true, the check below would return and nothing would slide in.
    if (firstShow_) {
        firstShow_ = false;
        RecomputeHidePosition();
        show = false;
        transform()->SetLocalPosition(hidePos_);
    }
    // Already in, or on its way: the slide isn't restarted and the callback isn't run.
    if (show)
        return;
    // Whatever way it left, the element always enters from its own edge.
    if (useOppositeExitDirection)
        transform()->SetLocalPosition(hidePos_);
    // The button can't be pressed while moving; Update turns it on at arrival.
    SetButtonInteractable(false);
    animStart_ = engine::Time::unscaledTime();
    show = true;
    SetEnabled(true);
    if (disableObjectOnHide)
        gameObject()->SetActive(true);
    ShowRelated(true);
    if (callback)
        callback();
}

void GuiRectAnim::Hide(const Callback& callback) {
    if (!SetUp())
        return;
    ShowRelated(false);
    SetButtonInteractable(false);
    // Computed on each hide, because the show position may have moved since the last one.
    RecomputeHidePosition();
    animStart_ = engine::Time::unscaledTime();
    show = false;
    SetEnabled(true);
    if (callback)
        callback();
}

void GuiRectAnim::ShowImmediately() {
    if (!SetUp())
        return;
    SetButtonInteractable(true);
    show = true;
    transform()->SetLocalPosition(showPos_);
    if (disableObjectOnHide)
        gameObject()->SetActive(true);
    ShowRelated(true);
}

void GuiRectAnim::HideImmediately() {
    SetButtonInteractable(false);
    Hide();
    // Hide gives no result, so setUp_ tells whether a canvas was found. Without one there is no
    // hidden position to jump to.
    if (!setUp_)
        return;
    transform()->SetLocalPosition(hidePos_);
    if (disableObjectOnHide)
        gameObject()->SetActive(false);
    ShowRelated(false);
}

void GuiRectAnim::SetShowPosition(engine::Vector3 position) {
    // Before set-up the value would be lost anyway, as SetUp takes the show position from the
    // transform.
    if (setUp_)
        showPos_ = position;
}

void GuiRectAnim::EditPositions(engine::Vector3 delta) {
    // Shifting both ends keeps a running slide in step with the moved element. Before set-up
    // moving the transform is enough, since SetUp reads it later.
    if (setUp_) {
        showPos_ += delta;
        hidePos_ += delta;
    }
    transform()->Translate(delta, true);
}

void GuiRectAnim::EditHideDeltaPosition(engine::Vector2 delta) {
    // Lasts only for the custom direction; for the others the next RecomputeHidePosition
    // overwrites both values.
    hideOrDeltaPos += delta;
    hidePos_ += engine::Vector3(delta.x, delta.y, 0);
}

void GuiRectAnim::Update() {
    const float t = (engine::Time::unscaledTime() - animStart_) * speed;
    const engine::Vector3 target = show ? showPos_ : (useOppositeExitDirection ? oppositeHidePos_ : hidePos_);
    const engine::Vector3 current = transform()->localPosition();
    if (engine::Vector3::Distance(current, target) <= kArriveDistance) {
        transform()->SetLocalPosition(target);
        SetEnabled(false);
        if (show)
            SetButtonInteractable(true);
        else if (disableObjectOnHide)
            gameObject()->SetActive(false);
        return;
    }
    // Starts from the current position, not from where the slide began, so t is a share of the way
    // left. With speed 0.5 it is 0.25 after half a second.
    transform()->SetLocalPosition(engine::Vector3::Lerp(current, target, std::fmin(t, 1.0f)));
}

}  // namespace Brivo
