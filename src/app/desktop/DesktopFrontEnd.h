// The desktop front end: a window the player plays in. It opens the window and its GL context, installs the
// desktop backends (OpenAL sound, controller rumble, links through the system browser), and runs the loop:
//   SDL events -> engine input, window and application state -> session.Step() -> render -> screenshots due
//   -> swap -> wait out the frame (see FramePacer)
// until the window closes, the session ends or the process is asked to stop (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT). F3 toggles an overlay with the frame rate, the frame time and the draw calls.
#pragma once

#include <functional>

namespace app {

class GameSession;

// Returned when no window or no GL context can be made (the reason goes to stderr in one line); the caller
// may run the session headless instead.
inline constexpr int kNoDesktopExitCode = 3;

// Begins what the window's first frame needs and the game's start does not (the font's atlas) on a worker
// thread; called before the session starts, so that the two overlap.
void PrepareDesktop();

// Runs `session` (on a wall clock) until it ends; 0 then. `init` initialises the session (false when that
// failed) on a worker thread while the window and its GL context are made; when it fails, RunDesktop
// returns 1 at once and the caller reports why. The caller shuts the session down.
int RunDesktop(GameSession& session, const std::function<bool()>& init);

}  // namespace app
