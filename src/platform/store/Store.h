// The persistent store: one SQLite file holding two namespaces, plain entries (int or text) and obscured
// entries (ints kept in an encoded form in the file). Everything is read from and written to an in-memory
// copy; Save() writes what changed in one transaction, so a crash loses at most the writes since the last
// Save() and never leaves a half-written file. Game code reaches Save() through its save points
// (SaveScope.h); Save() is the one place where the store reaches the file. A damaged file is logged, moved
// aside and replaced by a fresh store; a machine that cannot read or write the file never costs it.
//
// A store that was never opened is a memory store: reads and writes work, Save() has nowhere to write and
// succeeds (tests and tools build scenes on one).
//
// Not thread-safe: the game uses its stores from the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Store {
  public:
    struct Entry {
        std::string key;
        bool isText = false;
        int intValue = 0;
        std::string textValue;
        bool obscured = false;
    };

    Store();
    // Closes without saving; the application saves explicitly at pause and exit.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the file, creating its folder when needed. A file whose content is not a healthy store
    // of ours (SQLite finds it corrupt or not a database, or it belongs to another program) is moved aside
    // (to
    // "<path>.damaged-<time>") and replaced by a fresh one. A file the machine cannot read or write (full
    // disk, I/O error, no permission, read-only) is left as it is and Open() fails; LastError() says why in
    // one line. Reopening closes the current file first, without saving.
    // A zero-length file counts as damaged: a store always holds its schema, so an empty file is the remains
    // of something else, and moving it aside costs nothing.
    bool Open(const std::string& path);
    // Drops the in-memory copy too: unsaved writes are lost, as in a crash.
    void Close();
    bool IsOpen() const;
    const std::string& Path() const;
    std::string LastError() const;

    // Writes the changes since the last Save() in one transaction; false (and logged) on failure, in which
    // case the changes stay pending for the next Save().
    bool Save();
    // Whether the last Save() that had something to write failed: true from a failed Save() until one
    // succeeds. SaveError() is SQLite's short reason ("database or disk is full").
    bool SaveFailing() const;
    std::string SaveError() const;
    // Called after each Save() that committed changes to the file: storage that must be told of a commit
    // (the browser build copies the file to the page's persistent storage) hooks in here. One listener; an
    // empty one removes it.
    void SetCommitListener(std::function<void()> listener);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // A key holding the other type reads as absent.
    int GetInt(std::string_view key, int def = 0) const;
    void SetInt(std::string_view key, int value);
    std::string GetString(std::string_view key, std::string_view def = "") const;
    void SetString(std::string_view key, std::string_view value);

    bool HasObscuredKey(std::string_view key) const;
    void DeleteObscuredKey(std::string_view key);
    int GetObscuredInt(std::string_view key, int def = 0) const;
    void SetObscuredInt(std::string_view key, int value);
    void DeleteAllObscured();

    // Plain entries first, then obscured ones (decoded), each sorted by key.
    std::vector<Entry> Entries() const;

    // The store the Prefs facades use; nullptr when none. A store stops being current when it is destroyed.
    static Store* Current();
    static void SetCurrent(Store* store);
    // Current(), or a process-local store that is never opened when none is current, so that reads give
    // defaults and writes live in memory.
    static Store& CurrentOrFallback();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
