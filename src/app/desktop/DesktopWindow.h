// The desktop window and its GL context (SDL2 + libepoxy). Open() tries, in order: GL 3.3 core, GLES 3.0
// (first when the environment has BRIVO_GLES=1); the renderer's shaders suit both. The window has no samples
// of its own: the renderer multisamples in a target of its own (a multisampled window costs a software
// driver about 100 ms more before the first frame is on screen). The window is resizable and high-DPI
// aware; vsync is asked for and used when the driver offers it.
#pragma once

#include <string>

#include "app/desktop/PrimaryPointer.h"

struct SDL_Window;

namespace app {

class DesktopWindow {
  public:
    DesktopWindow() = default;
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Sizes in SDL's points. False with one line naming the reason in `error`.
    bool Open(const char* title, int width, int height, std::string& error);
    void Swap();
    // Makes the window's GL context current on the calling thread (false when it cannot), or on none: a
    // context is current on one thread at a time.
    bool UseContext(bool use);

    // The window size in points and the drawable size in pixels, as of now.
    ScreenGeometry geometry() const;
    bool gles() const { return gles_; }
    bool vsync() const { return vsync_; }
    // "OpenGL 3.3 core, 4x MSAA (llvmpipe)" for a frame of `samples` samples a pixel, for the log.
    std::string Describe(int samples) const;

  private:
    bool TryContext(const char* title, int width, int height, bool gles);
    void Close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_ = false;
    bool gles_ = false;
    bool vsync_ = false;
    std::string renderer_;
};

}  // namespace app
