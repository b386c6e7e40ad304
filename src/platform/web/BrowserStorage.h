// The store's folder on the page's persistent storage: emscripten's IDBFS keeps the folder's files in the
// browser's IndexedDB. Files are read and written in memory as usual; Mount() reads back what the browser
// kept (asynchronously: the game starts once loaded() is true) and Flush() copies the changes out
// (asynchronously, one copy at a time, see FlushQueue). A browser that keeps nothing for the page (storage
// turned off, a private window that refuses IndexedDB) is reported once: the game then runs on and its
// progress lasts as long as the page.
#pragma once

#include <string>

#include "platform/web/FlushQueue.h"

namespace engine {

class BrowserStorage {
  public:
    // Once per page.
    static void Mount(const std::string& folder);
    static bool loaded();
    // The browser keeps the folder: Mount() read it back and copies can be made.
    static bool persistent();
    // Copies the folder's changes to the browser's storage; false when the browser keeps nothing.
    static bool Flush();
    // Flushes when a commit has not reached the browser yet (a copy failed or is still to run).
    static void FlushIfBehind();
    static const FlushQueue& queue();
};

}  // namespace engine
