/*
 * Checks how browser touch and mouse events are turned into the engine's single pointer. Scripted
 * events go through BrowserPointer::Map, which returns an engine event, or nothing when the input
 * does not own the pointer. Ownership lives in the BrowserPointer between calls, so the order of
 * events in a script matters as much as their content.
 */
#include "app/web/BrowserPointer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace app {
namespace {

using In = BrowserPointerEvent;
using Out = EnginePointerEvent;
using InKind = BrowserPointerEvent::Kind;
using OutKind = EnginePointerEvent::Kind;
using Source = BrowserPointerEvent::Source;

// A phone with twice as many pixels as CSS pixels.
constexpr CanvasGeometry kPhone{270, 480, 540, 960};

In Touch(InKind kind, long id, double x, double y) {
    return {kind, Source::Touch, id, x, y};
}
// The third field, which holds the finger's id for a touch, holds the button here. 0 is the left
// button, the one that can press.
In Mouse(InKind kind, double x, double y, long button = 0) {
    return {kind, Source::Mouse, button, x, y};
}

// Each call starts with a new, unheld pointer. Ignored events keep their place as an empty
// optional, so out[i] always answers events[i].
std::vector<std::optional<Out>> Play(const std::vector<In>& events) {
    BrowserPointer pointer;
    std::vector<std::optional<Out>> out;
    for (const In& e : events)
        out.push_back(pointer.Map(e, kPhone));
    return out;
}

// Each CSS pixel is two drawing pixels here and y is flipped: (135, 240) gives x = 135 * 2 = 270
// and y = 960 - 240 * 2 = 480. The two corners catch an offset that the centre alone would hide.
TEST(BrowserPointerTest, CssPixelsFromTheTopLeftBecomeDrawingPixelsFromTheBottomLeft) {
    const auto out = Play(
        {Touch(InKind::Down, 3, 0, 0), Touch(InKind::Move, 3, 135, 240), Touch(InKind::Up, 3, 270, 480)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (Out{OutKind::Down, {0, 960}}));
    EXPECT_EQ(out[1], (Out{OutKind::Move, {270, 480}}));
    EXPECT_EQ(out[2], (Out{OutKind::Up, {540, 0}}));
}

TEST(BrowserPointerTest, TheFirstFingerOrTheLeftButtonOwnsThePointer) {
    struct Case {
        const char* what;
        std::vector<In> events;
        std::vector<bool> passed;
    };
    // Each flag in passed belongs to the event at the same index. In the first case finger 1 owns
    // the pointer, so all three events of finger 2 are dropped, and its next down passes only
    // because finger 1 has lifted by then.
    const Case cases[] = {
        {"a second finger is ignored until the first is up",
         {Touch(InKind::Down, 1, 10, 10), Touch(InKind::Down, 2, 20, 20), Touch(InKind::Move, 2, 25, 25),
          Touch(InKind::Up, 2, 25, 25), Touch(InKind::Move, 1, 12, 12), Touch(InKind::Up, 1, 12, 12),
          Touch(InKind::Down, 2, 30, 30)},
         {true, false, false, false, true, true, true}},
        {"a cancelled touch lets go of the pointer",
         {Touch(InKind::Down, 1, 10, 10), Touch(InKind::Cancel, 1, 10, 10), Touch(InKind::Down, 2, 5, 5)},
         {true, true, true}},
        {"the mouse waits while a finger holds the pointer",
         {Touch(InKind::Down, 1, 10, 10), Mouse(InKind::Move, 50, 50), Mouse(InKind::Down, 50, 50),
          Mouse(InKind::Up, 50, 50), Touch(InKind::Up, 1, 10, 10), Mouse(InKind::Move, 60, 60)},
         {true, false, false, false, true, true}},
        {"only the left button presses; a hovering mouse moves the pointer",
         {Mouse(InKind::Move, 5, 5), Mouse(InKind::Down, 5, 5, 2), Mouse(InKind::Up, 5, 5, 2),
          Mouse(InKind::Down, 5, 5), Mouse(InKind::Up, 6, 6, 2), Mouse(InKind::Up, 6, 6)},
         {true, false, false, true, false, true}},
        {"fingers wait while the mouse button is held",
         {Mouse(InKind::Down, 5, 5), Touch(InKind::Down, 1, 9, 9), Touch(InKind::Up, 1, 9, 9),
          Mouse(InKind::Up, 5, 5)},
         {true, false, false, true}},
        {"an up with no down before it is not passed on",
         {Touch(InKind::Up, 1, 0, 0), Mouse(InKind::Up, 0, 0), Touch(InKind::Move, 1, 0, 0)},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = Play(c.events);
        // Must stop the test on a mismatch, since the loop below indexes passed by the size of
        // out.
        ASSERT_EQ(out.size(), c.passed.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].has_value(), c.passed[i]) << "event " << i;
    }
}

// The engine is told of an ordinary Up, so a press cut short by the browser still ends and does
// not stay down.
TEST(BrowserPointerTest, ACancelledTouchReachesTheEngineAsARelease) {
    BrowserPointer pointer;
    ASSERT_TRUE(pointer.Map(Touch(InKind::Down, 4, 10, 10), kPhone));
    EXPECT_TRUE(pointer.held());
    const std::optional<Out> cancelled = pointer.Map(Touch(InKind::Cancel, 4, 10, 10), kPhone);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->kind, OutKind::Up);
    EXPECT_FALSE(pointer.held());
}

}  // namespace
}  // namespace app
