// Writes the run's trace as JSON Lines: one object a line, starting with "t" (real seconds), "frame" and
// "ev", then the event's own fields. Every line is flushed as it is written, so a killed run leaves only
// whole lines. Safe to call from several threads (log lines arrive from worker threads too).
#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/TraceFields.h"
#include "platform/core/Log.h"

namespace app {

// The fields as one JSON object, in the order they were added.
std::string ToJsonText(const TraceFields& fields);

class TraceWriter {
  public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates or truncates the file; closes a file opened before. On failure Error() tells why.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    // Why the last Open or write failed; empty when nothing failed.
    std::string Error() const;
    // A write failed (disk full, I/O error): the file was closed then, and nothing more is written.
    bool Failed() const;

    // Fields named "t", "frame" or "ev" are left out: those three always come from the arguments.
    // Does nothing while no file is open.
    void Write(double t, long frame, std::string_view ev, const TraceFields& fields = {});

    void WriteLog(double t, long frame, engine::LogLevel level, std::string_view text);
    void WriteSound(double t, long frame, std::string_view clip, float volume, float pitch);
    void WriteHaptic(double t, long frame, std::string_view strength);
    // board is left out when empty (hooks that do not belong to a board).
    void WriteHook(double t, long frame, std::string_view name, std::string_view board = {});
    // params is the JSON object text of the event's parameters.
    void WriteAnalytics(double t, long frame, std::string_view event, std::string_view params);
    // result: sent, dropped or failed.
    void WriteStat(double t, long frame, std::string_view name, long long value, std::string_view result);
    // The end of the settings request: the entries stored, or why it failed.
    void WriteServicesApplied(double t, long frame, std::string_view source, int applied);
    void WriteServicesFailed(double t, long frame, std::string_view source, std::string_view error);
    // A link the game asked the system to open (a web page, the store page, a new e-mail).
    void WriteLink(double t, long frame, std::string_view url);
    // One ad event: network A, B or C, kind banner, interstitial or rewarded, action request, loaded, failed,
    // show, reward or close; then what else tells the story, each left out when not given: the rotation
    // entry that asked for a shown ad (>= 0), the error of a failed load, whether a close came early.
    void WriteAd(double t, long frame, std::string_view network, std::string_view kind,
                 std::string_view action, int rotation = -1, std::string_view error = {},
                 std::optional<bool> early = std::nullopt);

  private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    bool writeFailed_ = false;
};

}  // namespace app
