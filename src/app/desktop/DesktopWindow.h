// The desktop window and its GL context (SDL2 + libepoxy). Open() tries, in order: GL 3.3 core with 4x
// multisampling, GL 3.3 core without it, GLES 3.0 (first when the environment has BRIVO_GLES=1); the
// renderer's shaders suit all of them. The window is
// resizable and high-DPI aware; vsync is asked for and used when the driver offers it.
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

    // The window size in points and the drawable size in pixels, as of now.
    ScreenGeometry geometry() const;
    bool gles() const { return gles_; }
    bool vsync() const { return vsync_; }
    // "OpenGL 3.3 core, 4x MSAA (llvmpipe)", for the log.
    const std::string& description() const { return description_; }

  private:
    bool TryContext(const char* title, int width, int height, bool gles, int samples);
    void Close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool video_ = false;
    bool gles_ = false;
    bool vsync_ = false;
    std::string description_;
};

}  // namespace app
