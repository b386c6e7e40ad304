// The rectangle of a user-interface element. Its centre (the pivot) is the object's Transform local position,
// x and y in canvas units relative to the centre of the parent element; `size` is its width and height. The
// local scales (x and y) of the element and of its ancestors below the canvas scale both its size and the
// positions of its children. Rotations are not part of the UI and are ignored.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Rect.h"

namespace engine {

class Canvas;
class GameObject;

class RectTransform final : public Component {
  public:
    Vector2 size{100, 100};

    // The RectTransform on the object, or null.
    static RectTransform* Of(GameObject* object);

    // The x and y of the Transform's local position; setting keeps its z.
    Vector2 localPosition() const;
    void SetLocalPosition(Vector2 position);
    // This element's own rectangle about its pivot, unscaled: {-w/2, -h/2, w, h}.
    Rect rect() const;

    // The root canvas above (or on) this element, or null.
    Canvas* canvas() const;
    // Centre in canvas units: local positions and scales combined up to the canvas. On the canvas object
    // itself: the origin.
    Vector2 canvasPosition() const;
    // Product of the x and y local scales from this element up to, not including, the canvas object.
    Vector2 canvasScale() const;
    // The element in canvas units, scaled; on the canvas object itself: the canvas rectangle.
    Rect canvasRect() const;
    // The element in screen pixels (origin bottom left); an empty rectangle without a canvas.
    Rect screenRect() const;
};

}  // namespace engine
