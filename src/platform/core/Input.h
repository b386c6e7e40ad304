// Input state of the current frame: the primary pointer (first touch, else the left mouse button), its
// position in screen pixels with the origin at the bottom left, the screen size and the back key. Front ends
// and the script player feed events; the engine latches them once per frame.
#pragma once

#include "platform/core/Math.h"

namespace engine {

class InputState {
  public:
    // Events from a front end, any time between frames.
    void PointerDown(Vector2 position);
    void PointerMove(Vector2 position);
    void PointerUp(Vector2 position);
    void BackKey();
    void SetScreenSize(int width, int height);
    // While captured (a full-screen ad is up) the game's view through Input reads no pointer and no back
    // key; this state and the user interface still see them.
    void SetCaptured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }

    // Called by the engine at the start of a frame.
    void Latch();

    bool pointerDown() const { return down_; }
    bool pointerHeld() const { return held_; }
    bool pointerUp() const { return up_; }
    Vector2 pointerPosition() const { return position_; }
    bool backKeyDown() const { return back_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

  private:
    bool rawHeld_ = false, pendingDown_ = false, pendingUp_ = false, pendingBack_ = false;
    Vector2 rawPosition_{};
    bool down_ = false, held_ = false, up_ = false, back_ = false;
    Vector2 position_{};
    int width_ = 1080, height_ = 1920;
    bool captured_ = false;
};

// Static view of the current engine's input, as game code reads it; nothing while the input is captured.
class Input {
  public:
    static bool GetPointerDown();
    static bool GetPointer();
    static bool GetPointerUp();
    static Vector2 pointerPosition();
    static bool GetBackKeyDown();
};

class Screen {
  public:
    static int width();
    static int height();
};

}  // namespace engine
