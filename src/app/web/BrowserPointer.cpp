/*
 * Maps one browser event at a time to at most one engine pointer event. Between calls it keeps
 * just the owner and its touch id: a Down claims a free pointer, and the owner's Up or Cancel
 * frees it.
 */
#include "app/web/BrowserPointer.h"

namespace app {
namespace {

// Scales to drawing-buffer pixels and flips y. On a 540x960 canvas with a 1080x1920 buffer, (270,
// 240) becomes (540, 1440).
engine::Vector2 ToPixels(double x, double y, const CanvasGeometry& c) {
    const double sx = c.pixelWidth / (c.cssWidth > 0 ? c.cssWidth : 1);
    const double sy = c.pixelHeight / (c.cssHeight > 0 ? c.cssHeight : 1);
    return {static_cast<float>(x * sx), static_cast<float>((c.cssHeight - y) * sy)};
}

}  // namespace

std::optional<EnginePointerEvent> BrowserPointer::Map(const BrowserPointerEvent& event,
                                                      const CanvasGeometry& canvas) {
    using Kind = BrowserPointerEvent::Kind;
    const bool touch = event.source == BrowserPointerEvent::Source::Touch;
    // A touch must match the stored id; the mouse has no id to match, since event.id carries its
    // button.
    const bool owns = touch ? owner_ == Owner::Touch && event.id == touchId_ : owner_ == Owner::Mouse;
    const engine::Vector2 position = ToPixels(event.x, event.y, canvas);
    switch (event.kind) {
        case Kind::Down:
            if (owner_ != Owner::None || (!touch && event.id != 0))
                return std::nullopt;
            owner_ = touch ? Owner::Touch : Owner::Mouse;
            touchId_ = event.id;
            return EnginePointerEvent{EnginePointerEvent::Kind::Down, position};
        case Kind::Move:
            // A hovering mouse moves the pointer too, but never while a finger holds it.
            if (owns || (owner_ == Owner::None && !touch))
                return EnginePointerEvent{EnginePointerEvent::Kind::Move, position};
            return std::nullopt;
        case Kind::Up:
        case Kind::Cancel:
            // Releasing another mouse button during a left-button drag must not end the drag.
            if (!owns || (!touch && event.kind == Kind::Up && event.id != 0))
                return std::nullopt;
            owner_ = Owner::None;
            return EnginePointerEvent{EnginePointerEvent::Kind::Up, position};
    }
    return std::nullopt;
}

}  // namespace app
