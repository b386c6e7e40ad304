// The browser front end (emscripten): the game on the page's canvas, as a player opening a link on a phone
// expects it. It
//   - reads the store's folder back from the browser's storage, then starts the game on it, and copies the
//     store out to that storage at every commit (BrowserStorage), so a reload keeps level, coins and cars;
//   - opens a WebGL 2 context through GLFW and draws with the desktop renderer (its GLES 3.0 shaders);
//   - plays sound through emscripten's OpenAL (the browser lets it start at the first touch), vibrates for
//     haptics and opens links in a new tab;
//   - lays the canvas out portrait (CanvasLayout), feeds touches and the mouse to the primary pointer
//     (BrowserPointer), Escape and the browser's back button to the back key, and pauses when hidden;
//   - runs the loop on the browser's animation frames (emscripten_set_main_loop), on the wall clock or, with
//     ?fast=N, on a simulated clock (PageOptions);
//   - logs to the browser's console (errors as console errors), and gives the page and its tests the run's
//     state as JSON through brivo_state(): the state line of the trace plus the page's own measures.
#pragma once

#include "app/web/PageOptions.h"

namespace app {

// Starts the page's run and returns; the browser then calls the loop. 0, or 1 when no WebGL 2 context could
// be made (the page says so).
int RunWeb(PageOptions page);

// The page's address after the '?'.
std::string PageQuery();

}  // namespace app
