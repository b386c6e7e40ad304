/*
 * Turns raw SDL mouse and finger events into one stream of pointer events in two steps.
 * PointerEventFromSdl is stateless: it picks the events that count and converts their positions,
 * and Filter then checks each against the owner stored in PrimaryPointer. Map runs both in turn.
 * Filter relies on seeing events in the order they happened, since a Down takes ownership and only
 * the matching Up gives it back.
 */
#include "app/desktop/PrimaryPointer.h"

#include <SDL2/SDL.h>

namespace app {
namespace {

// Pixel centres: SDL's row 0 is the top row, the engine's row 0 the bottom one.
engine::Vector2 MouseToPixels(int x, int y, const ScreenGeometry& s) {
    // A window size of 0 counts as 1, which keeps the scale finite.
    const float sx =
        static_cast<float>(s.pixelWidth) / static_cast<float>(s.windowWidth > 0 ? s.windowWidth : 1);
    const float sy =
        static_cast<float>(s.pixelHeight) / static_cast<float>(s.windowHeight > 0 ? s.windowHeight : 1);
    // In an 800x600 window with 1600x1200 pixels the scale is 2, so a click at (0, 0) gives (1,
    // 1199) and one on the bottom row, y = 599, gives a height of 1.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(s.windowHeight - y) - 0.5f) * sy};
}

engine::Vector2 FingerToPixels(float x, float y, const ScreenGeometry& s) {
    // Shares are continuous, so no half-pixel shift is needed: y = 0.25 on 1200 pixels gives 900.
    return {x * static_cast<float>(s.pixelWidth), (1.0f - y) * static_cast<float>(s.pixelHeight)};
}

}  // namespace

std::optional<PointerEvent> PointerEventFromSdl(const SDL_Event& event, const ScreenGeometry& screen) {
    PointerEvent out;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return std::nullopt;
            out.kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up;
            out.position = MouseToPixels(event.button.x, event.button.y, screen);
            return out;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                return std::nullopt;
            // Kind and source keep their defaults, Move and Mouse.
            out.position = MouseToPixels(event.motion.x, event.motion.y, screen);
            return out;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Touches SDL makes up from the mouse would count the mouse twice.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
                return std::nullopt;
            out.kind = event.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                       : event.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                    : PointerEvent::Kind::Move;
            out.source = PointerEvent::Source::Finger;
            out.position = FingerToPixels(event.tfinger.x, event.tfinger.y, screen);
            out.touchId = event.tfinger.touchId;
            out.fingerId = event.tfinger.fingerId;
            return out;
        default:
            return std::nullopt;
    }
}

std::optional<PointerEvent> PrimaryPointer::Filter(const PointerEvent& event) {
    const bool finger = event.source == PointerEvent::Source::Finger;
    // SDL's finger ids are compared together with the touch device's id, so the same finger id on
    // another device does not match.
    const bool owns =
        finger ? owner_ == Owner::Finger && event.touchId == touchId_ && event.fingerId == fingerId_
               : owner_ == Owner::Mouse;
    switch (event.kind) {
        case PointerEvent::Kind::Down:
            // A second finger pressed during a hold never becomes the owner, even after the first
            // lifts: its moves and its Up are dropped until it goes down again.
            if (owner_ != Owner::None)
                return std::nullopt;
            owner_ = finger ? Owner::Finger : Owner::Mouse;
            touchId_ = event.touchId;
            fingerId_ = event.fingerId;
            return event;
        case PointerEvent::Kind::Move:
            // A hovering mouse moves the pointer too, but never while a finger holds it.
            if (owns || (owner_ == Owner::None && !finger))
                return event;
            return std::nullopt;
        case PointerEvent::Kind::Up:
            if (!owns)
                return std::nullopt;
            owner_ = Owner::None;
            return event;
    }
    return std::nullopt;
}

std::optional<PointerEvent> PrimaryPointer::Map(const SDL_Event& event, const ScreenGeometry& screen) {
    std::optional<PointerEvent> raw = PointerEventFromSdl(event, screen);
    return raw ? Filter(*raw) : std::nullopt;
}

}  // namespace app
