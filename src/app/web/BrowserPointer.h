// The page's touch and mouse events to the engine's primary pointer: the first finger on the canvas, or the
// left mouse button, owns the pointer until it comes up (or the browser cancels the touch, which counts as
// coming up); further fingers, other buttons and the mouse while a finger holds the pointer are ignored.
// Positions arrive in CSS pixels from the canvas's top left and leave in drawing-buffer pixels with the
// origin at the bottom left, as the engine wants them.
#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace app {

struct CanvasGeometry {
    double cssWidth = 1, cssHeight = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

struct BrowserPointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    enum class Source { Mouse, Touch };
    Kind kind = Kind::Move;
    Source source = Source::Mouse;
    long id = 0;  // the touch's identifier; the mouse button for mouse downs and ups (0 is the left one)
    double x = 0, y = 0;
};

struct EnginePointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    engine::Vector2 position;

    bool operator==(const EnginePointerEvent&) const = default;
};

class BrowserPointer {
  public:
    // What reaches the engine for this event; none when it does not belong to the primary pointer.
    std::optional<EnginePointerEvent> Map(const BrowserPointerEvent& event, const CanvasGeometry& canvas);
    bool held() const { return owner_ != Owner::None; }

  private:
    enum class Owner { None, Mouse, Touch };
    Owner owner_ = Owner::None;
    long touchId_ = 0;
};

}  // namespace app
