// Log facade: every module logs through here. Sinks: stderr (on by default), an optional file, and any number
// of listeners (the trace writer, test capture). Messages are plain text; callers add their own prefix.
// Any thread may log: stderr and the file get the line at once, listeners always on the main thread (a line
// logged elsewhere reaches them through the main-thread dispatcher).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
  public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Error(std::string_view message);

    // Returns an id for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static void SetStderrEnabled(bool enabled);
    // Also writes every line to this file (appending); false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
};

}  // namespace engine
