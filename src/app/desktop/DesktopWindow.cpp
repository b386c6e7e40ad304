/*
 * Opens an SDL window with a GL context by trying one API after another until the driver gives a
 * recent enough version. Open sets the hints, starts SDL video and calls TryContext for each API;
 * a failed attempt cleans up through Close, so the next one starts with no window. After success
 * the same window and context serve UseContext, Swap and geometry until the destructor takes them
 * down.
 */
#include "app/desktop/DesktopWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace app {

// The context and window go before the video subsystem they live in; video_ is set only after
// SDL_InitSubSystem succeeded, so the quit pairs with it.
DesktopWindow::~DesktopWindow() {
    Close();
    if (video_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The pointers are nulled so that a second call, such as the destructor's after a failed attempt,
// does nothing.
void DesktopWindow::Close() {
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
}

bool DesktopWindow::TryContext(const char* title, int width, int height, bool gles) {
    // Attributes persist between attempts and must be set before the window is created, so they
    // are reset first.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_)
        return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        Close();
        return false;
    }
    // The driver may hand out an older context than asked for.
    const int version = epoxy_gl_version();
    const bool desktop = epoxy_is_desktop_gl();
    // epoxy gives major times ten plus minor: a 2.1 desktop context is 21, below 33, and is
    // refused. SDL_SetError puts the reason where Open collects it.
    if (gles ? (desktop || version < 30) : (!desktop || version < 33)) {
        SDL_SetError("the driver offers only %s %d.%d", desktop ? "OpenGL" : "OpenGL ES", version / 10,
                     version % 10);
        Close();
        return false;
    }
    gles_ = gles;
    // glGetString may return null, which a std::string cannot be built from.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer ? renderer : "unknown renderer";
    return true;
}

std::string DesktopWindow::Describe(int samples) const {
    return std::string(gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
           (samples > 0 ? ", " + std::to_string(samples) + "x MSAA" : std::string()) + " (" + renderer_ + ")";
}

bool DesktopWindow::Open(const char* title, int width, int height, std::string& error) {
    // The primary pointer is built from mouse and finger events separately; SDL must not copy one into the
    // other. Signals are left to the program.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no window: ") + SDL_GetError();
        return false;
    }
    video_ = true;
    std::vector<bool> attempts{false, true};
    // BRIVO_GLES=1 starts with the phone API, to check the shaders on it from a desktop.
    if (const char* gles = std::getenv("BRIVO_GLES"); gles && std::string_view(gles) == "1")
        attempts.insert(attempts.begin(), true);
    std::string reasons;
    for (bool gles : attempts) {
        if (TryContext(title, width, height, gles)) {
            // The swap interval applies to the current context, which SDL_GL_CreateContext has
            // just made current.
            vsync_ = SDL_GL_SetSwapInterval(1) == 0;
            return true;
        }
        reasons += std::string(reasons.empty() ? "" : "; ") + SDL_GetError();
    }
    error = "no OpenGL 3.3 core or OpenGL ES 3.0 context (" + reasons + ")";
    return false;
}

bool DesktopWindow::UseContext(bool use) {
    // Two nulls release the context, which has to happen before another thread can take it.
    return SDL_GL_MakeCurrent(use ? window_ : nullptr, use ? context_ : nullptr) == 0;
}

void DesktopWindow::Swap() {
    SDL_GL_SwapWindow(window_);
}

ScreenGeometry DesktopWindow::geometry() const {
    ScreenGeometry g;
    if (!window_)
        return g;
    SDL_GetWindowSize(window_, &g.windowWidth, &g.windowHeight);
    SDL_GL_GetDrawableSize(window_, &g.pixelWidth, &g.pixelHeight);
    // Sizes of zero become 1, so a ratio of pixels to points never divides by zero.
    g.windowWidth = g.windowWidth > 0 ? g.windowWidth : 1;
    g.windowHeight = g.windowHeight > 0 ? g.windowHeight : 1;
    g.pixelWidth = g.pixelWidth > 0 ? g.pixelWidth : 1;
    g.pixelHeight = g.pixelHeight > 0 ? g.pixelHeight : 1;
    return g;
}

}  // namespace app
