/*
 * Runs the game in a browser tab, driven by the browser's frame callback. RunWeb creates the
 * WebApp, whose Open makes the window and renderer, hooks the page's events and mounts the
 * storage. Tick then waits for the storage to load, starts the session, and from there steps the
 * game and draws once per callback. Input handlers feed the session directly, while a resize
 * leaves a flag for the next Tick. Events can arrive before the session exists, so handlers test
 * session_ before using it. The page's script calls in through the exported C functions at the
 * end.
 */
#include "app/web/WebFrontEnd.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/GameSession.h"
#include "app/StateReport.h"
#include "app/TraceWriter.h"
#include "app/web/BrowserPointer.h"
#include "app/web/CanvasLayout.h"
#include "app/web/FrameMeter.h"
#include "flow/BoardManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
#include "platform/desktop/OpenALAudioBackend.h"
#include "platform/desktop/Renderer.h"
#include "platform/net/ServicesConfig.h"
#include "platform/web/BrowserHapticsBackend.h"
#include "platform/web/BrowserOsBackend.h"
#include "platform/web/BrowserStorage.h"
#include "services/ServicesSink.h"

namespace app {
namespace {

constexpr const char* kCanvas = "#canvas";
// One folder in three roles: the storage is mounted here, the session gets it as its data folder,
// and StoredFiles lists it.
constexpr const char* kDataFolder = "/brivo";

// The page's hooks (brivo.html): a failure shown instead of the game, and the first drawn frame, which ends
// the page's loading bar.
EM_JS(void, brivo_page_failed, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.brivoFailed)
        Module.brivoFailed(message);
});

EM_JS(void, brivo_page_drawing, (), {
    if (Module.brivoDrawing)
        Module.brivoDrawing();
});

EM_JS(void, brivo_console, (int error, const char* text), {
    var line = UTF8ToString(text);
    if (error)
        console.error(line);
    else
        console.log(line);
});

EM_JS(double, brivo_viewport_width, (), { return window.innerWidth; });
EM_JS(double, brivo_viewport_height, (), { return window.innerHeight; });

// The canvas is positioned absolutely so that left and top, in CSS pixels, take effect.
EM_JS(void, brivo_place_canvas, (double left, double top), {
    var canvas = Module.canvas;
    canvas.style.position = "absolute";
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
});

// The browser's back button: one history entry of the page's own stands for the game, so that going back
// lands on the page again and reaches the game as its back key.
EM_JS(void, brivo_arm_back_button, (), { history.pushState({brivo : 1}, ""); });

// pushState does not fire popstate itself, so arming the button is not mistaken for a press. The
// leading underscore is how the page's script names the exported C function brivo_back_pressed.
EM_JS(void, brivo_listen_back_button, (), {
    window.addEventListener(
        "popstate", function() { _brivo_back_pressed(); });
});

// The page's address after the '?', in memory the caller frees.
EM_JS(char*, brivo_page_query, (), {
    var query = window.location.search || "";
    var size = lengthBytesUTF8(query) + 1;
    var buffer = _malloc(size);
    stringToUTF8(query, buffer, size);
    return buffer;
});

// What the services came to, for the page's state; the sink that was installed (the run's trace) hears
// everything as before.
class ServicesReport final : public Brivo::ServicesSink {
  public:
    // The next sink is borrowed, not owned, and may be null; it has to outlive this report, which
    // passes each call on to it.
    explicit ServicesReport(Brivo::ServicesSink* next) : next_(next) {}

    void SettingsApplied(int entries) override {
        settings_ = "applied";
        entries_ = entries;
        if (next_)
            next_->SettingsApplied(entries);
    }
    void SettingsFailed(std::string_view error) override {
        settings_ = "failed";
        error_ = error;
        if (next_)
            next_->SettingsFailed(error);
    }
    void Statistic(std::string_view name, int value, StatResult result) override {
        // The result's numeric value is the index, so StatResult must stay within 0 to 2 unless
        // the array grows with it.
        ++statistics_[static_cast<int>(result)];
        if (next_)
            next_->Statistic(name, value, result);
    }

    // The configuration is read afresh at each call, while the rest is what the callbacks have
    // gathered. Settings stay "pending" until one of the two settings callbacks comes.
    TraceFields Fields() const {
        const engine::ServicesConfig& config = engine::ServicesConfig::Current();
        TraceFields fields;
        fields.Add("source", config.source)
            .Add("enabled", config.enabled)
            .Add("settings", settings_)
            .Add("entries", entries_)
            .Add("error", error_)
            .Add("statisticsSent", statistics_[static_cast<int>(StatResult::sent)])
            .Add("statisticsDropped", statistics_[static_cast<int>(StatResult::dropped)])
            .Add("statisticsFailed", statistics_[static_cast<int>(StatResult::failed)]);
        return fields;
    }

  private:
    Brivo::ServicesSink* next_;
    std::string settings_ = "pending";
    std::string error_;
    int entries_ = 0;
    int statistics_[3] = {0, 0, 0};
};

// Holds everything the run needs and hands its own address to the page's event callbacks as user
// data. An instance must therefore stay where it is for as long as those callbacks are registered.
class WebApp {
  public:
    explicit WebApp(PageOptions page) : page_(std::move(page)) {}

    // False when the page cannot show the game (no WebGL 2).
    bool Open() {
        // The window is created at the buffer size of this layout, so the layout has to be known
        // first.
        layout_ = CurrentLayout();
        if (!glfwInit()) {
            Fail("this browser cannot show the game: GLFW did not start");
            return false;
        }
        // OpenGL ES 3.0 is what Emscripten provides as WebGL 2. GLFW hints affect only windows
        // created after them, so they must come before glfwCreateWindow.
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        glfwWindowHint(GLFW_SAMPLES, 4);
        window_ = glfwCreateWindow(layout_.pixelWidth, layout_.pixelHeight, "Brivo", nullptr, nullptr);
        if (!window_) {
            Fail("this browser cannot show the game: it offers no WebGL 2");
            return false;
        }
        // The renderer is created with this context current, so the two steps cannot be swapped.
        glfwMakeContextCurrent(window_);
        std::string error;
        renderer_ = engine::Renderer::Create(true, "/assets/DejaVuSans.ttf", &error);
        if (!renderer_) {
            Fail("this browser cannot show the game: " + error);
            return false;
        }
        // From here on events may arrive although there is no session yet. The renderer must
        // already exist by this point, because the F3 handler uses it without a check.
        ApplyLayout();
        ListenToPage();
        engine::BrowserStorage::Mount(kDataFolder);
        return true;
    }

    // One browser frame: start the session if it is due, apply a pending resize, step, draw,
    // measure, and end the run if the game has finished.
    void Tick() {
        const double start = emscripten_get_now();
        if (!session_) {
            // The session is started with the data folder, so it has to wait until the stored
            // files are there; until then each frame returns at once.
            if (!engine::BrowserStorage::loaded())
                return;
            if (!StartSession()) {
                // StartSession has already shown the failure; without the cancel, the next frame
                // would try to start again.
                emscripten_cancel_main_loop();
                return;
            }
            // Makes the first frame count as 0 s long instead of everything since the page began
            // to load.
            lastFrame_ = start;
        }
        // Setting a canvas's size clears it, so this happens just before a frame that draws it
        // again. Several resize events between two frames cost one layout.
        if (relayout_)
            ApplyLayout();
        bool running = true;
        if (engine::SimulatedClock* clock = session_->engine().simulatedClock()) {
            // With fast=8 the game advances eight steps for one drawn frame; a step that reports
            // the end stops the rest.
            for (int i = 0; i < page_.fast && running; ++i) {
                // The headless build's step (--dt), so that a run here is the same as there.
                clock->Advance(session_->options().dt);
                running = session_->Step();
            }
        } else {
            running = session_->Step();
        }
        // Comes after the step, so it judges the board that the step left showing.
        ArmBackButton();
        renderer_->Render(layout_.pixelWidth, layout_.pixelHeight);
        // Told once, after the first Render has returned, so the loading bar does not give way to
        // an empty canvas.
        if (!drawing_) {
            drawing_ = true;
            brivo_page_drawing();
        }
        const double end = emscripten_get_now();
        // emscripten_get_now counts milliseconds and the meter wants seconds. Frame time runs from
        // start to start, work from this frame's start to the end of Render. The overlay text
        // changes only when a window closes, about once a second.
        if (meter_.Add((start - lastFrame_) / 1000.0, (end - start) / 1000.0) && overlay_)
            ShowOverlay();
        lastFrame_ = start;
        // Ending comes last, so the final state is still drawn and measured.
        if (!running)
            End();
    }

    // The game's own report is built only while a session is running; before the start and after
    // the end its fields are absent. The "web" part is filled in either case, so the page can
    // follow loading and see how the run ended.
    std::string StateJson() const {
        TraceFields fields = session_ && !ended_ ? StateReport().Build() : TraceFields();
        const engine::FlushQueue& flushes = engine::BrowserStorage::queue();
        TraceFields web;
        web.Add("started", session_ != nullptr)
            .Add("ended", ended_)
            .Add("storageLoaded", engine::BrowserStorage::loaded())
            .Add("storagePersistent", engine::BrowserStorage::persistent())
            .Add("flushesStarted", flushes.started())
            .Add("flushesFailed", flushes.failed())
            .Add("flushRunning", flushes.running())
            .Add("storageBehind", flushes.behind())
            .Add("mainMenuMs", mainMenuMs_)
            .Add("frames", meter_.frames())
            .Add("fps", meter_.fps())
            .Add("frameMs", meter_.frameMs())
            .Add("workMs", meter_.workMs())
            .Add("slowestMs", meter_.slowestMs())
            .Add("fast", page_.fast)
            .Add("cssWidth", layout_.cssWidth)
            .Add("cssHeight", layout_.cssHeight)
            .Add("pixelWidth", layout_.pixelWidth)
            .Add("pixelHeight", layout_.pixelHeight);
        if (services_)
            web.Add("services", services_->Fields());
        web.Add("storageFiles", StoredFiles());
        fields.Add("web", std::move(web));
        return ToJsonText(fields);
    }

    void BackPressed() {
        // Going back has used up the history entry. Clearing the flag lets ArmBackButton push a
        // new one on a later frame, so the next press reaches the game too.
        backArmed_ = false;
        if (session_)
            session_->engine().input().BackKey();
    }

  private:
    // The files the page keeps in the browser's storage and their sizes: each is copied whole at every
    // commit.
    static TraceFields StoredFiles() {
        TraceFields files;
        std::error_code ec;
        // With an error code given, a folder that cannot be opened yields an empty listing instead
        // of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(kDataFolder, ec)) {
            std::error_code sizeError;
            const auto size = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
            // file_size returns the largest possible value on failure, so a size that could not be
            // read is reported as 0. Entries that are not regular files also show 0.
            files.Add(entry.path().filename().string(), static_cast<long long>(sizeError ? 0 : size));
        }
        return files;
    }

    // The text goes both to the log and to the page, which may show it in place of the game.
    static void Fail(const std::string& text) {
        engine::Log::Error("brivo: " + text);
        brivo_page_failed(text.c_str());
    }

    static CanvasLayout CurrentLayout() {
        return LayOutCanvas(brivo_viewport_width(), brivo_viewport_height(),
                            emscripten_get_device_pixel_ratio());
    }

    // Builds the session from the page's options, with the data folder and size replaced by the
    // page's own. Parts that need a live session, such as the commit listener and the services
    // report, are attached after Init has succeeded.
    bool StartSession() {
        Options options = page_.options;
        options.dataDir = kDataFolder;
        options.width = layout_.pixelWidth;
        options.height = layout_.pixelHeight;
        std::unique_ptr<engine::Clock> clock;
        // The choice made here decides how Tick runs: it asks the engine for a simulated clock
        // and, finding one, advances it by hand before every step.
        if (page_.fast > 0)
            clock = std::make_unique<engine::SimulatedClock>();
        else
            clock = std::make_unique<engine::WallClock>();
        session_ = std::make_unique<GameSession>(options, std::move(clock));
        std::string error;
        if (session_->Init(error)) {
            Fail(error);
            // Dropping the session keeps a non-null session_ meaning a started game, which the
            // event handlers and the "started" field rely on.
            session_.reset();
            return false;
        }
        // Each commit of the store asks for a flush, which carries the files from the mounted
        // folder to the browser's storage.
        session_->store().SetCommitListener([] { engine::BrowserStorage::Flush(); });
        // The installed sink is fetched before this report takes its place; the other way round
        // the report would forward to itself without end.
        services_ = std::make_unique<ServicesReport>(Brivo::ServicesSink::Installed());
        Brivo::ServicesSink::Install(services_.get());
        // ApplyLayout ran in Open before there was a session to tell, so the input learns the
        // screen size here.
        session_->engine().input().SetScreenSize(layout_.pixelWidth, layout_.pixelHeight);
        // Without a board manager the game still runs, but the main menu time stays at -1 and the
        // back button is not armed.
        if (Brivo::BoardManager* boards = session_->engine().FindObjectOfType<Brivo::BoardManager>(true)) {
            boards_.Reset(boards);
            boards->OnBoardShow.Add(this,
                                    std::function<void(Brivo::BoardManager::Board)>(
                                        [this](Brivo::BoardManager::Board board) { BoardShown(board); }));
        }
        InstallBackends();
        return true;
    }

    static void InstallBackends() {
        std::string error;
        // Missing sound is logged and the run goes on; it does not count as a failed start.
        if (auto audio = engine::OpenALAudioBackend::Create(&error))
            engine::AudioSystem::SetBackend(std::move(audio));
        else
            engine::Log::Info("[Web] no sound (" + error + "), the game runs silent");
        engine::Haptics::SetBackend(std::make_unique<engine::BrowserHapticsBackend>());
        engine::OperatingSystem::SetBackend(std::make_unique<engine::BrowserOsBackend>());
    }

    void BoardShown(Brivo::BoardManager::Board board) {
        // Records the first main menu only; later returns to it leave the time alone. The -1 in
        // mainMenuMs_ marks that it has not been shown yet.
        if (board != Brivo::BoardManager::Board::mainMenu || mainMenuMs_ >= 0)
            return;
        mainMenuMs_ = emscripten_get_now();
        char line[96];
        std::snprintf(line, sizeof line, "[Web] main menu %.0f ms after the page began to load", mainMenuMs_);
        engine::Log::Info(line);
    }

    // Once the player has touched the game and is past the main menu, the back button is the game's.
    void ArmBackButton() {
        // One entry at a time: while one is armed nothing more is pushed, although this runs every
        // frame. Browsers may skip history entries added without a user gesture, so the first
        // press has to come before.
        if (backArmed_ || !touched_)
            return;
        Brivo::BoardManager* boards = boards_.get();
        if (!boards || boards->CurrentBoardIs(Brivo::BoardManager::Board::mainMenu))
            return;
        brivo_arm_back_button();
        backArmed_ = true;
    }

    void End() {
        // The session object stays in place after its shutdown, so ended_ is what tells StateJson,
        // SetHidden, Leaving and OnFocus to leave it alone.
        ended_ = true;
        emscripten_cancel_main_loop();
        session_->Shutdown();
        engine::Log::Info("[Web] the run is over");
    }

    // Reads the viewport again and brings everything that depends on it into line: buffer size,
    // CSS size, position, pointer geometry and the input's screen size. If one were left behind,
    // presses would land beside what is drawn.
    void ApplyLayout() {
        relayout_ = false;
        layout_ = CurrentLayout();
        emscripten_set_canvas_element_size(kCanvas, layout_.pixelWidth, layout_.pixelHeight);
        emscripten_set_element_css_size(kCanvas, layout_.cssWidth, layout_.cssHeight);
        brivo_place_canvas(layout_.cssLeft, layout_.cssTop);
        geometry_ = {layout_.cssWidth, layout_.cssHeight, layout_.pixelWidth, layout_.pixelHeight};
        if (session_)
            session_->engine().input().SetScreenSize(layout_.pixelWidth, layout_.pixelHeight);
    }

    void ShowOverlay() {
        char line[160];
        std::snprintf(line, sizeof line, "%.0f fps  %.1f ms\nwork %.1f ms  %d draw calls", meter_.fps(),
                      meter_.frameMs(), meter_.workMs(), renderer_->stats().drawCalls);
        renderer_->SetOverlayText(line);
    }

    void Feed(const BrowserPointerEvent& event) {
        // Any press counts as a touch of the game here, even one that the pointer mapping then
        // ignores.
        if (event.kind == BrowserPointerEvent::Kind::Down)
            touched_ = true;
        // Mapping comes before the session check so that ownership is tracked during loading as
        // well. Otherwise a finger put down before the start and lifted before it would be unknown
        // to the pointer, and one lifted after a missed release could leave it held.
        std::optional<EnginePointerEvent> mapped = pointer_.Map(event, geometry_);
        if (!mapped || !session_)
            return;
        engine::InputState& input = session_->engine().input();
        switch (mapped->kind) {
            case EnginePointerEvent::Kind::Down:
                input.PointerDown(mapped->position);
                break;
            case EnginePointerEvent::Kind::Move:
                input.PointerMove(mapped->position);
                break;
            case EnginePointerEvent::Kind::Up:
                input.PointerUp(mapped->position);
                break;
        }
    }

    void SetHidden(bool hidden) {
        // A repeated notice of the same state is dropped, so the engine is told only of real
        // changes between shown and hidden.
        if (!session_ || ended_ || hidden == hidden_)
            return;
        hidden_ = hidden;
        session_->engine().SetApplicationPaused(hidden);
        // A hidden page may be closed without another word: keep what the game has.
        if (hidden) {
            // The save must come first, so that the flush after it can include what was just
            // written.
            session_->store().Save();
            engine::BrowserStorage::FlushIfBehind();
        }
    }

    // Saves as SetHidden does but does not pause, since the player may still stay on the page.
    void Leaving() {
        if (!session_ || ended_)
            return;
        session_->store().Save();
        engine::BrowserStorage::FlushIfBehind();
    }

    static WebApp* Self(void* user) { return static_cast<WebApp*>(user); }

    // A single event can report several fingers. Each changed one is fed separately, and
    // BrowserPointer picks out the one that matters.
    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        WebApp* app = Self(user);
        BrowserPointerEvent::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? BrowserPointerEvent::Kind::Down
                                         : type == EMSCRIPTEN_EVENT_TOUCHEND ? BrowserPointerEvent::Kind::Up
                                         : type == EMSCRIPTEN_EVENT_TOUCHMOVE
                                             ? BrowserPointerEvent::Kind::Move
                                             : BrowserPointerEvent::Kind::Cancel;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also holds fingers that merely rest on the screen; without this test a
            // second finger's start would be reported as a new Down for the first.
            if (!t.isChanged)
                continue;
            // Page coordinates become canvas coordinates: with the canvas 500 pixels from the
            // left, clientX 620 becomes 100 + 20 = 120.
            app->Feed({kind, BrowserPointerEvent::Source::Touch, t.identifier,
                       static_cast<double>(t.clientX) - app->layout_.cssLeft,
                       static_cast<double>(t.clientY) - app->layout_.cssTop});
        }
        // Handled here: the browser must not scroll, zoom or make mouse events of it.
        return EM_TRUE;
    }

    // Moves and releases are heard on the whole window, so positions may lie outside the canvas
    // and even be negative.
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        WebApp* app = Self(user);
        const BrowserPointerEvent::Kind kind =
            type == EMSCRIPTEN_EVENT_MOUSEDOWN ? BrowserPointerEvent::Kind::Down
            : type == EMSCRIPTEN_EVENT_MOUSEUP ? BrowserPointerEvent::Kind::Up
                                               : BrowserPointerEvent::Kind::Move;
        app->Feed({kind, BrowserPointerEvent::Source::Mouse, e->button,
                   static_cast<double>(e->clientX) - app->layout_.cssLeft,
                   static_cast<double>(e->clientY) - app->layout_.cssTop});
        // Only the press is claimed from the browser; moves and releases also concern the rest of
        // the page and keep their default handling.
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
        WebApp* app = Self(user);
        const std::string key = e->key;
        // Holding a key down acts once, but its repeats are still claimed so that the browser does
        // not act on them.
        if (e->repeat)
            return key == "Escape" || key == "F3";
        if (key == "Escape") {
            // This goes straight to the input without touching the history, so an armed back entry
            // stays armed.
            if (app->session_)
                app->session_->engine().input().BackKey();
            return EM_TRUE;
        }
        if (key == "F3") {
            app->overlay_ = !app->overlay_;
            // The placeholder stands until the meter closes its current window and Tick calls
            // ShowOverlay.
            app->renderer_->SetOverlayText(app->overlay_ ? "measuring..." : "");
            return EM_TRUE;
        }
        return EM_FALSE;
    }

    // Leaves the work to the next Tick, which applies the layout right before drawing.
    static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
        Self(user)->relayout_ = true;
        return EM_FALSE;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        Self(user)->SetHidden(e->hidden);
        return EM_FALSE;
    }

    // Serves both focus and blur, telling them apart by the event type.
    static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
        WebApp* app = Self(user);
        if (app->session_ && !app->ended_)
            app->session_->engine().SetApplicationFocus(type == EMSCRIPTEN_EVENT_FOCUS);
        return EM_FALSE;
    }

    static const char* OnBeforeUnload(int, const void*, void* user) {
        Self(user)->Leaving();
        // A null result lets the page close without the browser asking for confirmation.
        return nullptr;
    }

    // Mouse presses count only on the canvas, but moves and releases are taken from the window, so
    // a drag that leaves the canvas can still be followed and ended. Touch events need no such
    // care: the browser sends them to the element where the touch began.
    void ListenToPage() {
        const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        emscripten_set_touchstart_callback(kCanvas, this, true, OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
        emscripten_set_mousemove_callback(window, this, true, OnMouse);
        emscripten_set_mouseup_callback(window, this, true, OnMouse);
        emscripten_set_keydown_callback(window, this, true, OnKey);
        emscripten_set_resize_callback(window, this, false, OnResize);
        emscripten_set_visibilitychange_callback(this, false, OnVisibility);
        emscripten_set_focus_callback(window, this, false, OnFocus);
        emscripten_set_blur_callback(window, this, false, OnFocus);
        emscripten_set_beforeunload_callback(this, OnBeforeUnload);
        brivo_listen_back_button();
    }

    PageOptions page_;
    GLFWwindow* window_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<ServicesReport> services_;
    engine::Ref<Brivo::BoardManager> boards_;
    CanvasLayout layout_;
    CanvasGeometry geometry_;
    BrowserPointer pointer_;
    FrameMeter meter_;
    double lastFrame_ = 0;
    double mainMenuMs_ = -1;
    bool relayout_ = false;
    bool drawing_ = false;
    bool overlay_ = false;
    bool hidden_ = false;
    bool touched_ = false;
    bool backArmed_ = false;
    bool ended_ = false;
};

// The page lives as long as the tab: the run is never torn down.
WebApp* gApp = nullptr;

// The main loop takes a plain function without arguments, which is why the app is reached through
// a global.
void TickApp() {
    gApp->Tick();
}

}  // namespace

std::string PageQuery() {
    char* text = brivo_page_query();
    std::string query(text ? text : "");
    // The script allocated the buffer with malloc, so it is freed here, after the string has taken
    // its copy.
    std::free(text);
    return query;
}

// Sets up logging, opens the app and hands control to the browser. It returns while the game goes
// on running, so the app lives on the heap and not in this function's frame.
int RunWeb(PageOptions page) {
    engine::Log::SetStderrEnabled(false);
    engine::Log::AddListener([](engine::LogLevel level, std::string_view text) {
        // A string_view need not end in a zero byte, and the script reads up to one, hence the
        // copy.
        const std::string line(text);
        brivo_console(level == engine::LogLevel::Error ? 1 : 0, line.c_str());
    });
    // Reported after the listener is added, so the lines reach the console, and before page is
    // moved from.
    for (const std::string& problem : page.problems)
        engine::Log::Info("[Web] page address: " + problem);
    gApp = new WebApp(std::move(page));
    if (!gApp->Open())
        return 1;
    // A rate of 0 follows the browser's own animation frames, and false makes the call return at
    // once instead of simulating an endless loop.
    emscripten_set_main_loop(TickApp, 0, false);
    return 0;
}

}  // namespace app

extern "C" {

// The run's state as JSON text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* brivo_state() {
    static std::string text;
    // Before RunWeb has created the app the answer is an empty object, so the page may ask at any
    // time.
    text = app::gApp ? app::gApp->StateJson() : std::string("{}");
    return text.c_str();
}

// Called by the popstate listener; a press before the app exists is ignored.
EMSCRIPTEN_KEEPALIVE void brivo_back_pressed() {
    if (app::gApp)
        app::gApp->BackPressed();
}

}  // extern "C"
