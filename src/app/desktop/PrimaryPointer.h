// SDL input events to the engine's primary pointer: the left mouse button and the first finger on a touch
// screen are one pointer, owned by whichever went down first until it comes up again; other buttons and
// further fingers are ignored. Positions are screen pixels with the origin at the bottom left, as the engine
// wants them: SDL's y is flipped, mouse positions (window points) are scaled to drawable pixels on high-DPI
// screens, and finger positions (shares of the window) are scaled to pixels.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Math.h"

union SDL_Event;

namespace app {

// The window in SDL's points and its drawable area in pixels (they differ on high-DPI screens).
struct ScreenGeometry {
    int windowWidth = 1, windowHeight = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    enum class Source { Mouse, Finger };
    Kind kind = Kind::Move;
    Source source = Source::Mouse;
    engine::Vector2 position;
    std::int64_t touchId = 0;  // fingers only
    std::int64_t fingerId = 0;

    bool operator==(const PointerEvent&) const = default;
};

// The pointer event an SDL event stands for, before deciding which pointer owns it: none for other events,
// buttons other than the left one, and the mouse events SDL makes up from touches (the finger events carry
// those touches).
std::optional<PointerEvent> PointerEventFromSdl(const SDL_Event& event, const ScreenGeometry& screen);

class PrimaryPointer {
  public:
    // What reaches the engine for this event: the event when it belongs to the primary pointer, else none.
    std::optional<PointerEvent> Filter(const PointerEvent& event);
    std::optional<PointerEvent> Map(const SDL_Event& event, const ScreenGeometry& screen);

    bool held() const { return owner_ != Owner::None; }

  private:
    enum class Owner { None, Mouse, Finger };
    Owner owner_ = Owner::None;
    std::int64_t touchId_ = 0, fingerId_ = 0;
};

}  // namespace app
