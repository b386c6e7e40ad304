#include "app/desktop/DesktopFrontEnd.h"

#include <SDL2/SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/FramePacer.h"
#include "app/desktop/PrimaryPointer.h"
#include "app/desktop/ScreenshotSchedule.h"
#include "app/desktop/StartupTimes.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/OperatingSystem.h"
#include "platform/desktop/FontAtlas.h"
#include "platform/desktop/OpenALAudioBackend.h"
#include "platform/desktop/Renderer.h"
#include "platform/desktop/Screenshot.h"
#include "platform/desktop/SdlHapticsBackend.h"
#include "platform/desktop/SdlOsBackend.h"

#if defined(__SANITIZE_ADDRESS__)
// With no desktop session, SDL's session bus lookup falls back to autolaunching one; when that fails, libdbus
// loses its read buffer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace app {
namespace {

// Samples a pixel of the frames the player sees.
constexpr int kSamples = 4;

volatile std::sig_atomic_t gStopRequested = 0;

void OnStopSignal(int) {
    gStopRequested = 1;
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the loop cleanly (the store is saved on the way out); the previous
// handlers come back when the loop is done.
struct StopSignals {
    using Handler = void (*)(int);
    static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    std::array<Handler, kSignals.size()> previous{};
    StopSignals() {
        gStopRequested = 0;
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            previous[i] = std::signal(kSignals[i], OnStopSignal);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            std::signal(kSignals[i], previous[i] == SIG_ERR ? SIG_DFL : previous[i]);
    }
};

// What opening the sound device ahead of time found: it is opened beside the window's creation.
struct OpenedAudio {
    std::unique_ptr<engine::OpenALAudioBackend> backend;
    std::string error;
};

// The desktop's sound, haptics and link backends, for the life of the loop. They go before the window, which
// shuts SDL down.
struct DesktopBackends {
    explicit DesktopBackends(OpenedAudio audio) {
        if (audio.backend) {
            engine::Log::Info("[Audio] OpenAL output: " + audio.backend->device());
            engine::AudioSystem::SetBackend(std::move(audio.backend));
        } else {
            engine::Log::Info("audio: no device (" + audio.error + "), the game runs silent");
        }
        engine::Haptics::SetBackend(std::make_unique<engine::SdlHapticsBackend>());
        engine::OperatingSystem::SetBackend(std::make_unique<engine::SdlOsBackend>());
    }
    ~DesktopBackends() {
        engine::AudioSystem::Reset();
        engine::Haptics::SetBackend(nullptr);
        engine::OperatingSystem::SetBackend(nullptr);
    }
    DesktopBackends(const DesktopBackends&) = delete;
    DesktopBackends& operator=(const DesktopBackends&) = delete;
};

// Frame rate and frame times averaged over half a second, for the overlay.
struct FrameMeter {
    static constexpr double kWindow = 0.5;
    double windowSeconds = 0, windowWork = 0;
    int windowFrames = 0;
    double fps = 0, frameMs = 0, workMs = 0;

    // True when the averages changed.
    bool Add(double frameSeconds, double workSeconds) {
        windowSeconds += frameSeconds;
        windowWork += workSeconds;
        ++windowFrames;
        if (windowSeconds < kWindow)
            return false;
        fps = windowFrames / windowSeconds;
        frameMs = windowSeconds * 1000.0 / windowFrames;
        workMs = windowWork * 1000.0 / windowFrames;
        windowSeconds = windowWork = 0;
        windowFrames = 0;
        return true;
    }
};

std::string FontPath() {
#if defined(BRIVO_ASSET_DIR)
    return std::string(BRIVO_ASSET_DIR) + "/DejaVuSans.ttf";
#else
    return engine::Renderer::DefaultFontPath();
#endif
}

class DesktopLoop {
  public:
    DesktopLoop(GameSession& session, DesktopWindow& window, engine::Renderer& renderer)
        : session_(session),
          window_(window),
          renderer_(renderer),
          pacer_(window.vsync()),
          screenshots_(session.options().screenshots) {}

    // Runs frames until the game, the player or a signal ends them. `beforeFirstRender` runs once, after
    // the first frame's step; false from it ends the loop before anything is drawn.
    void Run(const std::function<bool()>& beforeFirstRender) {
        using Clock = std::chrono::steady_clock;
        UpdateScreenSize();
        Clock::time_point last = Clock::now();
        while (!gStopRequested) {
            const Clock::time_point start = Clock::now();
            if (!PollEvents())
                break;
            if (!session_.Step())
                break;
            if (firstStep_) {
                StartupTimes::Mark("frame");
                firstStep_ = false;
                if (!beforeFirstRender())
                    break;
            }
            if (!paused_) {
                renderer_.Render(screen_.pixelWidth, screen_.pixelHeight);
                if (firstFrame_)
                    StartupTimes::Mark("render");
                TakeScreenshots();
                window_.Swap();
                if (firstFrame_) {
                    StartupTimes::Mark("swap");
                    StartupTimes::Write();
                    firstFrame_ = false;
                }
            }
            const Clock::time_point end = Clock::now();
            const double work = std::chrono::duration<double>(end - start).count();
            const double wait = pacer_.WaitAfter(work, session_.engine().time().targetFrameRate);
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            const Clock::time_point now = Clock::now();
            UpdateOverlay(std::chrono::duration<double>(now - last).count(), work);
            UpdateNotice();
            last = now;
        }
    }

  private:
    // False when the window was closed.
    bool PollEvents() {
        engine::InputState& input = session_.engine().input();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    return false;
                case SDL_WINDOWEVENT:
                    if (!OnWindowEvent(event.window.event))
                        return false;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    SetPaused(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    SetPaused(false);
                    break;
                case SDL_KEYDOWN:
                    if (event.key.repeat)
                        break;
                    if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
                        input.BackKey();
                    if (event.key.keysym.sym == SDLK_F3) {
                        overlay_ = !overlay_;
                        renderer_.SetOverlayText(overlay_ ? overlayText_ : "");
                    }
                    break;
                default:
                    if (std::optional<PointerEvent> pointer = pointer_.Map(event, screen_)) {
                        switch (pointer->kind) {
                            case PointerEvent::Kind::Down:
                                input.PointerDown(pointer->position);
                                break;
                            case PointerEvent::Kind::Move:
                                input.PointerMove(pointer->position);
                                break;
                            case PointerEvent::Kind::Up:
                                input.PointerUp(pointer->position);
                                break;
                        }
                    }
                    break;
            }
        }
        return true;
    }

    // False when the window was closed.
    bool OnWindowEvent(std::uint8_t what) {
        switch (what) {
            case SDL_WINDOWEVENT_CLOSE:
                return false;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateScreenSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                session_.engine().SetApplicationFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                session_.engine().SetApplicationFocus(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                SetPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                SetPaused(false);
                break;
            default:
                break;
        }
        return true;
    }

    void SetPaused(bool paused) {
        if (paused == paused_)
            return;
        paused_ = paused;
        session_.engine().SetApplicationPaused(paused);
        // A paused game may never come back (the player closes it from the task bar): keep what it has.
        if (paused)
            session_.store().Save();
    }

    // The canvas scale follows the drawable size.
    void UpdateScreenSize() {
        screen_ = window_.geometry();
        session_.engine().input().SetScreenSize(screen_.pixelWidth, screen_.pixelHeight);
    }

    void TakeScreenshots() {
        bool read = false;
        while (const Screenshot* shot = screenshots_.TakeDue(session_.now())) {
            if (!read && !renderer_.ReadPixels(screen_.pixelWidth, screen_.pixelHeight, pixels_)) {
                engine::Log::Error("screenshot: cannot read the frame back for " + shot->file);
                continue;
            }
            if (!read) {
                // The default framebuffer's alpha is whatever blending left; the picture is opaque.
                for (std::size_t i = 3; i < pixels_.size(); i += 4)
                    pixels_[i] = 255;
                read = true;
            }
            std::string error;
            if (engine::Screenshot::WritePng(shot->file, screen_.pixelWidth, screen_.pixelHeight, pixels_,
                                             &error))
                engine::Log::Info("screenshot: " + shot->file + " at " + std::to_string(session_.now()) +
                                  " s");
            else
                engine::Log::Error(error);
        }
    }

    void UpdateOverlay(double frameSeconds, double workSeconds) {
        if (!meter_.Add(frameSeconds, workSeconds) || !overlay_)
            return;
        char line[160];
        std::snprintf(line, sizeof line, "%.0f fps  %.1f ms\nwork %.1f ms  %d draw calls", meter_.fps,
                      meter_.frameMs, meter_.workMs, renderer_.stats().drawCalls);
        overlayText_.assign(line);
        renderer_.SetOverlayText(overlayText_);
    }

    // The save notice changes only at a save point; the renderer's text is replaced only then.
    void UpdateNotice() {
        if (session_.store().SaveFailing() == noticeShown_)
            return;
        noticeShown_ = !noticeShown_;
        renderer_.SetNoticeText(session_.SaveNotice());
    }

    GameSession& session_;
    DesktopWindow& window_;
    engine::Renderer& renderer_;
    FramePacer pacer_;
    ScreenshotSchedule screenshots_;
    PrimaryPointer pointer_;
    ScreenGeometry screen_;
    FrameMeter meter_;
    std::vector<std::uint8_t> pixels_;
    std::string overlayText_ = "measuring...";
    bool overlay_ = false;
    bool noticeShown_ = false;
    bool paused_ = false;
    // The first frame stepped, and the first frame on screen.
    bool firstStep_ = true;
    bool firstFrame_ = true;
};

}  // namespace

void PrepareDesktop() {
    engine::FontAtlas::Preload(FontPath());
}

int RunDesktop(GameSession& session, const std::function<bool()>& init) {
    StopSignals signals;
    DesktopWindow window;
    std::string error;
    const Options& options = session.options();
    // The game's start and the window's overlap: a software GL driver takes tens of milliseconds to load.
    // The worker is the engine's main thread while it runs (nothing else touches the engine meanwhile: the
    // window is SDL's and the driver's), so that what the game's start logs and reports goes where it would
    // on this thread; this thread takes the engine back once it is done. The worker opens the sound device
    // too; the game is given it later, in its place among the backends.
    bool initialised = false;
    OpenedAudio audio;
    std::thread starter([&] {
        engine::MainThread::Claim();
        initialised = init();
        if (initialised)
            audio.backend = engine::OpenALAudioBackend::Open(&audio.error);
    });
    const bool opened = window.Open("Brivo", options.width, options.height, error);
    starter.join();
    engine::MainThread::Claim();
    StartupTimes::Mark("window");
    if (!initialised)
        return 1;
    if (!opened) {
        std::cerr << "brivo: " << error << "\n";
        return kNoDesktopExitCode;
    }
    // What the game's first frame may ask of the renderer (the device's tier, the font's advances) is told
    // here; the renderer's programs are built meanwhile on a worker, which holds the GL context until the
    // first frame is to be drawn.
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::Prepare(window.gles());
    const int samples = renderer->SetMultisampling(kSamples);
    window.UseContext(false);
    bool built = false;
    std::thread builder([&] {
        built = window.UseContext(true) && renderer->Build(&error);
        window.UseContext(false);
        StartupTimes::Mark("renderer");
    });
    std::optional<bool> ready;
    const auto builderDone = [&] {
        if (!ready) {
            builder.join();
            ready = window.UseContext(true) && built;
        }
        return *ready;
    };
    renderer->LoadFont(FontPath());
    engine::Log::Info("[Desktop] " + window.Describe(samples) + (window.vsync() ? ", vsync" : ", no vsync"));
    DesktopBackends backends(std::move(audio));
    StartupTimes::Mark("backends");
    // The window and the GPU programs can take seconds on a software driver; play starts with the loop.
    session.engine().RestartRealTime();
    DesktopLoop(session, window, *renderer).Run(builderDone);
    if (!builderDone()) {
        std::cerr << "brivo: " << (error.empty() ? "the GL context cannot be moved" : error) << "\n";
        return kNoDesktopExitCode;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs now, once, rather than at exit: closing the display unloads the GL driver, whose
    // caches then look lost, and SDL leaves libdbus's shared state for the program to free.
    __lsan_do_leak_check();
#endif
    return 0;
}

}  // namespace app
