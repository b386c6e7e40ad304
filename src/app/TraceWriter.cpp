/*
 * Writes trace events to a file as JSON, one object per line. The event methods gather their
 * values in TraceFields and pass them to Write, which puts t, frame and ev in front, serializes
 * the line and appends it. mutex_ guards the file handle and the error state, so events may come
 * from several threads. A failed write closes the file: later events are dropped, and Error keeps
 * the reason until the next Open.
 */
#include "app/TraceWriter.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <system_error>
#include <type_traits>
#include <utility>

namespace app {
namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const TraceFields& fields);

Json ToJson(const TraceFields::Entry& entry) {
    return std::visit(
        [](const auto& value) -> Json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TraceFields::Raw>) {
                // With exceptions turned off, a failed parse gives a discarded value, and the text
                // is then stored as a JSON string.
                Json parsed = Json::parse(value.json, nullptr, false);
                return parsed.is_discarded() ? Json(value.json) : parsed;
            } else if constexpr (std::is_same_v<T, TraceFields>) {
                return ToJson(value);
            } else if constexpr (std::is_same_v<T, std::vector<TraceFields>>) {
                Json array = Json::array();
                for (const TraceFields& item : value)
                    array.push_back(ToJson(item));
                return array;
            } else {
                return Json(value);
            }
        },
        entry.value);
}

Json ToJson(const TraceFields& fields) {
    // ordered_json keeps the order of insertion. A repeated key overwrites the earlier value but
    // stays at its first position.
    Json object = Json::object();
    for (const TraceFields::Entry& entry : fields.Entries())
        object[entry.key] = ToJson(entry);
    return object;
}

// Write sets these keys itself and skips entries with the same names, so a caller's field cannot
// replace the time, frame or event name.
bool IsLeadingKey(std::string_view key) {
    return key == "t" || key == "frame" || key == "ev";
}

std::string Reason() {
    return std::generic_category().message(errno);
}

}  // namespace

// An indent of -1 keeps the text on one line, and replace puts a replacement character for invalid
// UTF-8 where the default would throw.
std::string ToJsonText(const TraceFields& fields) {
    return ToJson(fields).dump(-1, ' ', false, Json::error_handler_t::replace);
}

TraceWriter::~TraceWriter() {
    Close();
}

// Mode wb empties an existing file. A file still open is closed first, so a writer can be pointed
// at a new path.
bool TraceWriter::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr)
        std::fclose(file_);
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    path_ = path;
    if (file_ == nullptr) {
        error_ = "trace: cannot open " + path + ": " + Reason();
        return false;
    }
    error_.clear();
    writeFailed_ = false;
    return true;
}

void TraceWriter::Close() {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

bool TraceWriter::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

std::string TraceWriter::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void TraceWriter::Write(double t, long frame, std::string_view ev, const TraceFields& fields) {
    {
        // A quick exit when there is no file. The lock is let go while the JSON is built, so other
        // threads do not wait for the formatting.
        std::lock_guard lock(mutex_);
        if (file_ == nullptr)
            return;
    }
    Json line = Json::object();
    line["t"] = t;
    line["frame"] = frame;
    line["ev"] = std::string(ev);
    for (const TraceFields::Entry& entry : fields.Entries()) {
        if (!IsLeadingKey(entry.key))
            line[entry.key] = ToJson(entry);
    }
    // Text from the game (log lines, names) is not guaranteed to be valid UTF-8; a bad byte must not cost the
    // line.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';

    // The file may have been closed while the lock was free, so it is checked again. The whole
    // line goes out under one lock, so lines from different threads do not mix.
    std::lock_guard lock(mutex_);
    if (file_ == nullptr)
        return;
    // Cleared so that Reason does not report an error left by an earlier call.
    errno = 0;
    // Flushing per line hands it to the system, so written lines survive if the process dies
    // later, and write errors show up at once.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        error_ = "trace: cannot write " + path_ + ": " + Reason();
        writeFailed_ = true;
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool TraceWriter::Failed() const {
    std::lock_guard lock(mutex_);
    return writeFailed_;
}

// The IsOpen test spares building fields when no trace is kept; Write checks again, so a Close in
// between just drops the event. The other event methods do the same.
void TraceWriter::WriteLog(double t, long frame, engine::LogLevel level, std::string_view text) {
    if (!IsOpen())
        return;
    Write(t, frame, "log",
          TraceFields().Add("level", level == engine::LogLevel::Error ? "error" : "info").Add("text", text));
}

void TraceWriter::WriteSound(double t, long frame, std::string_view clip, float volume, float pitch) {
    if (!IsOpen())
        return;
    Write(t, frame, "sound", TraceFields().Add("clip", clip).Add("volume", volume).Add("pitch", pitch));
}

void TraceWriter::WriteHaptic(double t, long frame, std::string_view strength) {
    if (!IsOpen())
        return;
    Write(t, frame, "haptic", TraceFields().Add("strength", strength));
}

void TraceWriter::WriteHook(double t, long frame, std::string_view name, std::string_view board) {
    if (!IsOpen())
        return;
    TraceFields fields;
    fields.Add("name", name);
    if (!board.empty())
        fields.Add("board", board);
    Write(t, frame, "hook", fields);
}

void TraceWriter::WriteAnalytics(double t, long frame, std::string_view event, std::string_view params) {
    if (!IsOpen())
        return;
    Write(t, frame, "analytics", TraceFields().Add("event", event).AddRaw("params", params));
}

void TraceWriter::WriteStat(double t, long frame, std::string_view name, long long value,
                            std::string_view result) {
    if (!IsOpen())
        return;
    Write(t, frame, "stat", TraceFields().Add("name", name).Add("value", value).Add("result", result));
}

void TraceWriter::WriteServicesApplied(double t, long frame, std::string_view source, int applied) {
    if (!IsOpen())
        return;
    Write(t, frame, "services", TraceFields().Add("source", source).Add("applied", applied));
}

void TraceWriter::WriteServicesFailed(double t, long frame, std::string_view source, std::string_view error) {
    if (!IsOpen())
        return;
    Write(t, frame, "services", TraceFields().Add("source", source).Add("error", error));
}

void TraceWriter::WriteLink(double t, long frame, std::string_view url) {
    if (!IsOpen())
        return;
    Write(t, frame, "link", TraceFields().Add("url", url));
}

void TraceWriter::WriteAd(double t, long frame, std::string_view network, std::string_view kind,
                          std::string_view action, int rotation, std::string_view error,
                          std::optional<bool> early) {
    if (!IsOpen())
        return;
    TraceFields fields;
    fields.Add("network", network).Add("kind", kind).Add("action", action);
    // A negative rotation leaves the key out; 0 is written.
    if (rotation >= 0)
        fields.Add("rotation", rotation);
    if (!error.empty())
        fields.Add("error", error);
    // Tests whether a value is present, so an early of false is still written.
    if (early)
        fields.Add("early", *early);
    Write(t, frame, "ad", fields);
}

}  // namespace app
