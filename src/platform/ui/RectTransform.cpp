/*
 * Places an element by climbing its Transform parents to the root canvas and combining local
 * positions and scales on the way. The canvas-space queries share Accumulate() for that climb, and
 * screenRect() turns the result into pixels. Each query climbs anew, so results follow changes in
 * the hierarchy, at a cost that grows with depth.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Position and scale of `t` in the space of `stop` (the canvas object; null: the world root), ignoring
// rotations.
void Accumulate(const Transform* t, const Transform* stop, Vector2& position, Vector2& scale) {
    position = {0, 0};
    scale = {1, 1};
    for (; t && t != stop; t = t->parent()) {
        Vector3 p = t->localPosition();
        Vector3 s = t->localScale();
        // The offset gathered so far is in this object's space, so this object's scale must be
        // applied before its position is added. A child at x = 10 below a parent at x = 100 with
        // scale 2 gives 10, then 100 + 2 * 10 = 120.
        position = Vector2{p.x, p.y} + Mul({s.x, s.y}, position);
        scale = Mul({s.x, s.y}, scale);
    }
}

}  // namespace

RectTransform* RectTransform::Of(GameObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::localPosition() const {
    Vector3 p = transform()->localPosition();
    return {p.x, p.y};
}

void RectTransform::SetLocalPosition(Vector2 position) {
    Vector3 p = transform()->localPosition();
    transform()->SetLocalPosition({position.x, position.y, p.z});
}

Rect RectTransform::rect() const {
    return Rect::Centered({0, 0}, size);
}

Canvas* RectTransform::canvas() const {
    Canvas* root = nullptr;
    for (Transform* t = transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>())
            root = c;
    return root;
}

Vector2 RectTransform::canvasPosition() const {
    Canvas* c = canvas();
    Vector2 position, scale;
    Accumulate(transform(), c ? c->transform() : nullptr, position, scale);
    return position;
}

Vector2 RectTransform::canvasScale() const {
    Canvas* c = canvas();
    Vector2 position, scale;
    Accumulate(transform(), c ? c->transform() : nullptr, position, scale);
    return scale;
}

Rect RectTransform::canvasRect() const {
    Canvas* c = canvas();
    // The canvas object covers the screen, whatever its own size field says.
    if (c && c->transform() == transform())
        return c->rect();
    Vector2 position, scale;
    Accumulate(transform(), c ? c->transform() : nullptr, position, scale);
    Vector2 scaled = Mul(size, scale);
    // A negative scale mirrors the element; the absolute values keep width and height from going
    // negative, since Rect::Contains() would then match no point.
    return Rect::Centered(position, {std::fabs(scaled.x), std::fabs(scaled.y)});
}

Rect RectTransform::screenRect() const {
    Canvas* c = canvas();
    if (!c)
        return {};
    Rect r = canvasRect();
    float factor = c->scaleFactor();
    Vector2 corner = c->CanvasToScreen({r.x, r.y});
    return {corner.x, corner.y, r.width * factor, r.height * factor};
}

}  // namespace engine
