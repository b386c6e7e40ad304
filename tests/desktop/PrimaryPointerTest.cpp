/*
 * Checks pointer input in two stages, with SDL events built by hand so that no window or device is
 * needed. The first table covers the stateless step, PointerEventFromSdl, which turns one event
 * into a kind and a position or into nothing. The second feeds whole sequences to
 * PrimaryPointer::Map, which remembers who holds the pointer and drops the events of others. Order
 * matters there, as the same event may be forwarded or dropped depending on what came before.
 */
#include "app/desktop/PrimaryPointer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace app {
namespace {

using Kind = PointerEvent::Kind;

// Points and pixels are equal here, so positions are not scaled.
constexpr ScreenGeometry kPlain{540, 960, 540, 960};
// A high-DPI window: 540 x 960 points, 1080 x 1920 pixels.
constexpr ScreenGeometry kRetina{540, 960, 1080, 1920};

// A which of 0 stands for an ordinary mouse; passing SDL_TOUCH_MOUSEID instead marks an event that
// SDL made up from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y counted from the top.
// A finger is told apart by its finger id and touch device together, so both can be set.
SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = finger;
    e.tfinger.touchId = touch;
    return e;
}

SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

// A mouse position means the centre of its point, and y is flipped: (100, 200) at two pixels per
// point gives x = 100.5 * 2 = 201 and y = 1920 - 200.5 * 2 = 1519. Fingers get no half-point
// shift: (0.25, 0.75) gives x = 0.25 * 1080 = 270 and y = 1920 - 0.75 * 1920 = 480.
TEST(PointerEventFromSdlTest, MapsMouseAndFingersToBottomLeftPixels) {
    struct Case {
        const char* what;
        SDL_Event event;
        ScreenGeometry screen;
        std::optional<Kind> kind;  // none: not a pointer event
        engine::Vector2 position;
    } cases[] = {
        {"top-left pixel", MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), kPlain, Kind::Down, {0.5f, 959.5f}},
        {"bottom-right pixel", MouseButton(SDL_MOUSEBUTTONUP, 539, 959), kPlain, Kind::Up, {539.5f, 0.5f}},
        {"motion on high DPI", MouseMotion(100, 200), kRetina, Kind::Move, {201, 1519}},
        {"finger on high DPI", Finger(SDL_FINGERDOWN, 0.25f, 0.75f), kRetina, Kind::Down, {270, 480}},
        {"finger lifted at the top", Finger(SDL_FINGERUP, 1.0f, 0.0f), kPlain, Kind::Up, {540, 960}},
        {"finger moved", Finger(SDL_FINGERMOTION, 0.5f, 0.5f), kPlain, Kind::Move, {270, 480}},
        {"right button", MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), kPlain, std::nullopt, {}},
        {"middle button up",
         MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_MIDDLE),
         kPlain,
         std::nullopt,
         {}},
        {"mouse made up from a touch",
         MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
         kPlain,
         std::nullopt,
         {}},
        {"motion made up from a touch", MouseMotion(5, 5, SDL_TOUCH_MOUSEID), kPlain, std::nullopt, {}},
        {"touch made up from the mouse",
         Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1, SDL_MOUSE_TOUCHID),
         kPlain,
         std::nullopt,
         {}},
        {"a key", Key(SDLK_ESCAPE), kPlain, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        std::optional<PointerEvent> event = PointerEventFromSdl(c.event, c.screen);
        // An assertion, not an expectation: past it, an event that is present also has a kind in
        // the table, so reading *c.kind below is valid.
        ASSERT_EQ(event.has_value(), c.kind.has_value()) << c.what;
        if (!event)
            continue;
        EXPECT_EQ(event->kind, *c.kind) << c.what;
        EXPECT_FLOAT_EQ(event->position.x, c.position.x) << c.what;
        EXPECT_FLOAT_EQ(event->position.y, c.position.y) << c.what;
    }
}

// In the hover case the first motion is forwarded because nothing is held. The finger then takes
// the pointer, so the mouse's motion, press and release are dropped until the finger lifts, after
// which motion passes again: Move, Down, Up, Move.
TEST(PrimaryPointerTest, TheFirstOfMouseAndFingersOwnsThePointerUntilItIsReleased) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Kind> forwarded;
    } cases[] = {
        {"a finger while the mouse is held is ignored",
         {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), Finger(SDL_FINGERDOWN, 0.5f, 0.5f),
          Finger(SDL_FINGERMOTION, 0.6f, 0.5f), Finger(SDL_FINGERUP, 0.6f, 0.5f), MouseMotion(12, 10),
          MouseButton(SDL_MOUSEBUTTONUP, 12, 10)},
         {Kind::Down, Kind::Move, Kind::Up}},
        {"a second finger is ignored",
         {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1), Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 2),
          Finger(SDL_FINGERMOTION, 0.8f, 0.9f, 2), Finger(SDL_FINGERUP, 0.8f, 0.9f, 2),
          Finger(SDL_FINGERMOTION, 0.2f, 0.1f, 1), Finger(SDL_FINGERUP, 0.2f, 0.1f, 1)},
         {Kind::Down, Kind::Move, Kind::Up}},
        {"the same finger id on another touch device is another finger",
         {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 1, 7), Finger(SDL_FINGERUP, 0.1f, 0.1f, 1, 8),
          Finger(SDL_FINGERUP, 0.1f, 0.1f, 1, 7)},
         {Kind::Down, Kind::Up}},
        {"the mouse hovers while nothing is held, not while a finger is",
         {MouseMotion(1, 1), Finger(SDL_FINGERDOWN, 0.5f, 0.5f), MouseMotion(2, 2),
          MouseButton(SDL_MOUSEBUTTONDOWN, 2, 2), MouseButton(SDL_MOUSEBUTTONUP, 2, 2),
          Finger(SDL_FINGERUP, 0.5f, 0.5f), MouseMotion(3, 3)},
         {Kind::Move, Kind::Down, Kind::Up, Kind::Move}},
        {"releases without a press and stray finger moves are dropped",
         {MouseButton(SDL_MOUSEBUTTONUP, 1, 1), Finger(SDL_FINGERMOTION, 0.5f, 0.5f),
          Finger(SDL_FINGERUP, 0.5f, 0.5f)},
         {}},
        {"after a release the other source may take over",
         {Finger(SDL_FINGERDOWN, 0.5f, 0.5f), Finger(SDL_FINGERUP, 0.5f, 0.5f),
          MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), MouseButton(SDL_MOUSEBUTTONUP, 1, 1)},
         {Kind::Down, Kind::Up, Kind::Down, Kind::Up}},
    };
    for (const Case& c : cases) {
        // A new pointer for each case, so that a press left held by one sequence cannot swallow
        // the events of the next.
        PrimaryPointer pointer;
        std::vector<Kind> forwarded;
        for (const SDL_Event& e : c.events)
            if (std::optional<PointerEvent> out = pointer.Map(e, kPlain))
                forwarded.push_back(out->kind);
        // Only the kinds are compared, in order; positions belong to the test above.
        EXPECT_EQ(forwarded, c.forwarded) << c.what;
        // Each sequence releases what it pressed, so a pointer still held here means that a
        // release was missed or credited to the wrong owner.
        EXPECT_FALSE(pointer.held()) << c.what;
    }
}

}  // namespace
}  // namespace app
