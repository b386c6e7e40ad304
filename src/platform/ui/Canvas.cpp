/*
 * Registers a canvas with the event system of the engine that was current when it was attached,
 * and converts between screen pixels and canvas units. The conversions work from the screen size
 * and reference resolution at the time of the call, so they follow a resized screen.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiEventSystem.h"

namespace engine {

Canvas::~Canvas() {
    // Uses the engine remembered at attachment, not the current one, so the canvas leaves the same
    // system it joined.
    if (engine_)
        UiEventSystem::OnCanvasRemoved(*engine_, this);
}

void Canvas::OnAttached() {
    engine_ = Engine::Current();
    if (engine_)
        UiEventSystem::OnCanvasAdded(*engine_, this);
}

float Canvas::ScaleFactorFor(Vector2 screen, Vector2 reference) {
    // Written as negated comparisons so that NaN falls back to 1 along with zero and negative
    // sizes.
    if (!(reference.x > 0) || !(reference.y > 0))
        return 1;
    // A 1080 x 2400 screen with a 1080 x 1920 reference gives min(1, 1.25) = 1, and size() is then
    // 1080 x 2400.
    float scale = std::min(screen.x / reference.x, screen.y / reference.y);
    // A screen of zero width or height would give 0, by which size() and ScreenToCanvas() divide.
    return scale > 0 ? scale : 1;
}

Vector2 Canvas::screenSize() const {
    if (!engine_)
        return referenceResolution;
    const InputState& input = engine_->input();
    return {static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())};
}

float Canvas::scaleFactor() const {
    return ScaleFactorFor(screenSize(), referenceResolution);
}

Vector2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

Rect Canvas::rect() const {
    return Rect::Centered({0, 0}, size());
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPixels) const {
    return (screenPixels - screenSize() * 0.5f) / scaleFactor();
}

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint) const {
    return canvasPoint * scaleFactor() + screenSize() * 0.5f;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* above = t->gameObject()->GetComponent<Canvas>())
            root = above;
    return root;
}

}  // namespace engine
