/*
 * Passes each logged line to stderr, an optional file and the registered listeners, whose state is
 * held in one process-wide object behind one mutex. The two sinks are written under the lock by
 * the thread that logs, while the listeners are copied out and called once it is released. On the
 * main thread they run before the logging call returns; from another thread the line is queued and
 * the listeners get it when the dispatcher drains.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/core/MainThread.h"
#include "platform/core/MainThreadDispatcher.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
    // Guards the fields below. It is not recursive, so code that runs while it is held must not
    // log.
    std::mutex mutex;
    bool stderrEnabled = true;
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    std::vector<std::pair<int, Log::Listener>> listeners;
    // Ids only count up, so the id of a removed listener is not handed out again.
    int nextId = 1;
};

LogState& State() {
    // Never destroyed: a worker thread may still log while the process exits and static objects go.
    static LogState* state = new LogState;
    return *state;
}

std::shared_ptr<spdlog::logger> MakeStderrLogger() {
    auto logger =
        std::make_shared<spdlog::logger>("brivo", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::info);
    return logger;
}

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::vector<Log::Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.stderrEnabled) {
            // Made at the first line that needs it, so a process that turns stderr off before
            // logging does not create it.
            if (!s.stderrLogger)
                s.stderrLogger = MakeStderrLogger();
            s.stderrLogger->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info, "{}",
                                message);
        }
        if (s.fileLogger) {
            s.fileLogger->log(level == LogLevel::Error ? spdlog::level::err : spdlog::level::info, "{}",
                              message);
            // Flushed after each line so that a crash right after does not lose it in the buffer.
            s.fileLogger->flush();
        }
        listeners.reserve(s.listeners.size());
        for (auto& [id, listener] : s.listeners)
            listeners.push_back(listener);
    }
    // Listeners run outside the lock so that they may log or unsubscribe. They belong to the main thread (the
    // trace stamps each line with the frame): a line logged on another thread reaches them at the next drain
    // of the dispatcher, in the order it was logged.
    if (MainThread::IsCurrent()) {
        for (auto& listener : listeners)
            listener(level, message);
        return;
    }
    if (listeners.empty())
        return;
    // The text is copied because the caller's view may be gone by the time the task runs.
    MainThreadDispatcher::Instance().Enqueue([level, text = std::string(message)] {
        // The list is read afresh at delivery: a listener removed since the line was logged does
        // not get it, and one added since does.
        std::vector<Log::Listener> now;
        {
            LogState& state = State();
            std::lock_guard lock(state.mutex);
            for (auto& [id, listener] : state.listeners)
                now.push_back(listener);
        }
        for (auto& listener : now)
            listener(level, text);
    });
}

}  // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // A copy that Write has already taken still runs, so a listener removed while a line is being
    // delivered may get that line.
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        s.fileLogger = std::make_shared<spdlog::logger>("brivo-file", sink);
        s.fileLogger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        return true;
    } catch (const spdlog::spdlog_ex&) {
        // A failed open also drops the file that was open before.
        s.fileLogger.reset();
        return false;
    }
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.fileLogger.reset();
}

}  // namespace engine
