/*
 * Turns the command line into one run and its exit code: errors, help and version return first,
 * then a tool subcommand, and otherwise the game. The game starts on the desktop when the build,
 * the options and the environment allow it, and goes on to a headless run if the desktop reports
 * that it has no usable window. Each attempt builds its own GameSession, with a wall clock for the
 * desktop and a simulated one for headless.
 */
#include "app/App.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/DataDirectory.h"
#include "app/GameSession.h"
#include "app/LayoutTool.h"
#include "app/PrefsTool.h"
#include "app/ServeTool.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#if defined(BRIVO_HAS_DESKTOP)
#include "app/desktop/DesktopFrontEnd.h"
#include "app/desktop/Gallery.h"
#include "app/desktop/StartupTimes.h"
#endif

namespace app {
namespace {

// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler; RunHeadless reads it between steps, so a step in progress is finished first.
volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int) {
    gStopSignal = 1;
}

// Needs a session built on a SimulatedClock, whose pointer is used unchecked. Time moves by dt
// before each step, with no waiting in this loop, so game time is not tied to real time.
int RunHeadless(GameSession& session) {
    engine::SimulatedClock* clock = session.engine().simulatedClock();
    const double dt = session.options().dt;
    while (!gStopSignal) {
        clock->Advance(dt);
        if (!session.Step())
            break;
    }
    return 0;
}

#if defined(BRIVO_HAS_DESKTOP)
// A variable that is set but empty counts as unset. No connection is tried, so true does not
// promise a window.
bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}
#endif

}  // namespace

int RunApp(int argc, char** argv) {
    ParseResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::cerr << "brivo: " << parsed.error << "\n" << UsageHint() << "\n";
        return parsed.exitCode;
    }
    Options& options = parsed.options;
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "brivo " << BRIVO_VERSION << "\n";
        return 0;
    }
    std::string dataDir = options.dataDir.empty() ? DefaultDataDirectory() : options.dataDir;
    if (parsed.prefs)
        return RunPrefsTool(*parsed.prefs, dataDir, std::cout, std::cerr);
    if (parsed.layout)
        return RunLayoutTool(*parsed.layout, std::cout, std::cerr);
    if (parsed.serve)
        return RunServeTool(*parsed.serve, dataDir, std::cout, std::cerr);
    if (parsed.gallery) {
#if defined(BRIVO_HAS_DESKTOP)
        return RunGallery(*parsed.gallery, std::cout, std::cerr);
#else
        std::cerr << "brivo: this build has no desktop front end to draw the gallery with\n";
        return 1;
#endif
    }

    // A terminal closing (SIGHUP) or a quit key (SIGQUIT) ends the run like SIGTERM: cleanly, store saved.
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(stop, OnStopSignal);

    bool desktop = false;
#if defined(BRIVO_HAS_DESKTOP)
    desktop = !options.headless;
    if (desktop && !DisplayAvailable()) {
        engine::Log::Info("no display found: running headless");
        desktop = false;
    }
#else
    if (!options.headless)
        engine::Log::Info("this build has no desktop front end: running headless");
#endif
#if defined(BRIVO_HAS_DESKTOP)
    if (desktop) {
        options.headless = false;
        StartupTimes::Mark("main");
        PrepareDesktop();
        int code = 0;
        {
            // The inner scope destroys this session before the headless one below is built.
            GameSession session(options, std::make_unique<engine::WallClock>());
            std::string error;
            std::optional<int> failed;
            // Init runs inside RunDesktop through this callback, so its exit code is carried out
            // in `failed`; it is tested first and takes precedence over the code RunDesktop
            // returns.
            code = RunDesktop(session, [&] {
                failed = session.Init(error);
                StartupTimes::Mark("game");
                return !failed;
            });
            if (failed) {
                std::cerr << "brivo: " << error << "\n";
                return *failed;
            }
            const int saved = session.Shutdown();
            // The loop's own failure wins: codes 0 and 3 give 3, but 2 and 3 give 2.
            if (code == 0)
                code = saved;
        }
        if (code != kNoDesktopExitCode)
            return code;
        engine::Log::Info("no usable window: running headless");
    }
#endif
    // Set before the session is built from these options, because a run that did not ask for
    // headless can also arrive here.
    options.headless = true;
    GameSession session(options, std::make_unique<engine::SimulatedClock>());
    std::string error;
    if (auto failed = session.Init(error)) {
        std::cerr << "brivo: " << error << "\n";
        return *failed;
    }
    const int code = RunHeadless(session);
    const int saved = session.Shutdown();
    return code != 0 ? code : saved;
}

}  // namespace app
