/*
 * Gathers pointer and back key events between frames and serves them as one steady picture per
 * frame. Events touch only raw and pending fields, which Latch copies into those the getters read.
 * The static Input and Screen calls go through State, which picks the state to read.
 */
#include "platform/core/Input.h"

#include "platform/core/Engine.h"

namespace engine {

void InputState::PointerDown(Vector2 position) {
    rawHeld_ = true;
    pendingDown_ = true;
    rawPosition_ = position;
}

void InputState::PointerMove(Vector2 position) {
    rawPosition_ = position;
}

void InputState::PointerUp(Vector2 position) {
    rawHeld_ = false;
    pendingUp_ = true;
    rawPosition_ = position;
}

void InputState::BackKey() {
    pendingBack_ = true;
}

void InputState::SetScreenSize(int width, int height) {
    // Zero or negative sizes become 1, so dividing by them stays defined.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void InputState::Latch() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // A press and release between two frames still reads as held for the frame that reports the press.
    held_ = rawHeld_ || (pendingDown_ && pendingUp_);
    back_ = pendingBack_;
    position_ = rawPosition_;
    // Clearing makes each press or release last one frame; rawHeld_ stays, so a long press keeps
    // reading as held.
    pendingDown_ = pendingUp_ = pendingBack_ = false;
}

namespace {
const InputState& State() {
    static const InputState none;
    static InputState captured;
    Engine* e = Engine::Current();
    if (!e)
        return none;
    // The substitute never receives events, so its pointer and key fields keep their defaults.
    if (!e->input().captured())
        return e->input();
    // Screen size still reads true.
    captured.SetScreenSize(e->input().screenWidth(), e->input().screenHeight());
    return captured;
}
}  // namespace

bool Input::GetPointerDown() {
    return State().pointerDown();
}
bool Input::GetPointer() {
    return State().pointerHeld();
}
bool Input::GetPointerUp() {
    return State().pointerUp();
}
Vector2 Input::pointerPosition() {
    return State().pointerPosition();
}
bool Input::GetBackKeyDown() {
    return State().backKeyDown();
}
int Screen::width() {
    return State().screenWidth();
}
int Screen::height() {
    return State().screenHeight();
}

}  // namespace engine
