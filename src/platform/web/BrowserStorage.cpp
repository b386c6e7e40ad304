/*
 * Keeps one folder of files in memory in step with the browser's IndexedDB. Mount() starts the
 * read-back and brivo_storage_loaded() ends it; from then on Flush() may start copies, and
 * brivo_storage_flushed() takes each copy's end and lets the FlushQueue decide whether another
 * follows. Both sides meet in the single state behind State().
 */
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include "platform/core/Log.h"

namespace engine {
namespace {

struct StorageState {
    std::string folder;
    bool mounted = false;
    // Set when the mount has ended, with or without an error, so a game waiting for it goes on
    // either way.
    bool loaded = false;
    bool persistent = false;
    // Holds from the first failed copy to the next good one, so a run of failures logs one line.
    bool failureReported = false;
    FlushQueue queue;
};

StorageState& State() {
    static StorageState state;
    return state;
}

// The callbacks get the error's text (empty on success) in memory the page frees after the call.
EM_JS(void, brivo_idbfs_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    var done = function(error) {
        var text = error ? String(error && error.message || error) : "";
        // One byte more than the text, for the closing zero that stringToUTF8 writes.
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        _brivo_storage_loaded(buffer);
        _free(buffer);
    };
    try {
        if (typeof indexedDB == "undefined" || !indexedDB)
            throw new Error("this browser has no IndexedDB");
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        // A failure before the read-back takes the same callback, so loaded is set here too, while
        // Mount() is still running.
        done(e);
        return;
    }
    FS.syncfs(true, done);
});

EM_JS(void, brivo_idbfs_flush, (), {
    FS.syncfs(
        false, function(error) {
            var text = error ? String(error && error.message || error) : "";
            var size = lengthBytesUTF8(text) + 1;
            var buffer = _malloc(size);
            stringToUTF8(text, buffer, size);
            _brivo_storage_flushed(buffer);
            _free(buffer);
        });
});

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void brivo_storage_loaded(const char* error) {
    StorageState& s = State();
    s.loaded = true;
    s.persistent = error[0] == '\0';
    if (!s.persistent)
        Log::Error(std::string("[Storage] the browser keeps nothing for this page (") + error +
                   "): progress lasts until the page is closed");
}

EMSCRIPTEN_KEEPALIVE void brivo_storage_flushed(const char* error) {
    StorageState& s = State();
    const bool ok = error[0] == '\0';
    if (!ok && !s.failureReported) {
        s.failureReported = true;
        Log::Error(std::string("[Storage] cannot write the browser's storage (") + error +
                   "); the game retries at the next save");
    }
    if (ok && s.failureReported) {
        s.failureReported = false;
        Log::Info("[Storage] the browser's storage is written again");
    }
    // A commit made during the copy starts the next one here, even if this copy failed.
    if (s.queue.Finished(ok))
        brivo_idbfs_flush();
}

}  // extern "C"

void BrowserStorage::Mount(const std::string& folder) {
    StorageState& s = State();
    if (s.mounted)
        return;
    s.mounted = true;
    s.folder = folder;
    brivo_idbfs_mount(folder.c_str());
}

bool BrowserStorage::loaded() {
    return State().loaded;
}

bool BrowserStorage::persistent() {
    return State().persistent;
}

bool BrowserStorage::Flush() {
    StorageState& s = State();
    // Also false until the read-back has ended; such a call leaves the queue untouched.
    if (!s.persistent)
        return false;
    if (s.queue.Request())
        brivo_idbfs_flush();
    return true;
}

void BrowserStorage::FlushIfBehind() {
    // Not running but behind means that the last copy failed. While one runs, a request would only
    // set again_ and add another copy after it, so calling this often would keep copies going
    // without a new commit.
    if (State().queue.behind() && !State().queue.running())
        Flush();
}

const FlushQueue& BrowserStorage::queue() {
    return State().queue;
}

}  // namespace engine
