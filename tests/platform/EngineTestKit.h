// Pieces shared by the engine core tests: a fresh engine on a simulated clock stepped frame by frame, a
// behaviour that writes each lifecycle call into a shared log, and capture of error log lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine::test {

using CallLog = std::vector<std::string>;

// Writes "<tag>.<Call>" into the log for every lifecycle call. Per-frame calls can be muted so that tests
// about activation and destruction read only what they are about.
class Recorder : public Behaviour {
  public:
    Recorder(CallLog& log, std::string tag) : log_(&log), tag_(std::move(tag)) {}

    bool recordFrames = true;
    std::function<void()> onUpdate;

    void Note(std::string_view what) { log_->push_back(tag_ + "." + std::string(what)); }
    const std::string& tag() const { return tag_; }

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (recordFrames)
            Note("Update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override {
        if (recordFrames)
            Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    CallLog* log_;
    std::string tag_;
};

// Collects error lines while alive and keeps them off stderr.
class ErrorCapture {
  public:
    ErrorCapture() {
        Log::SetStderrEnabled(false);
        id_ = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error)
                lines.emplace_back(text);
        });
    }
    ~ErrorCapture() {
        Log::RemoveListener(id_);
        Log::SetStderrEnabled(true);
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool Saw(std::string_view text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::vector<std::string> lines;

  private:
    int id_ = 0;
};

// Runs frames that each advance the simulated clock by `seconds` of real time.
inline void StepEngine(Engine& engine, int frames = 1, double seconds = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) {
        engine.simulatedClock()->Advance(seconds);
        engine.Frame();
    }
}

class EngineFixture : public testing::Test {
  protected:
    void Step(int frames = 1, double seconds = 1.0 / 60) { StepEngine(e, frames, seconds); }
    // What was logged since the last call.
    CallLog Take() { return std::exchange(log, {}); }

    Recorder* AddRecorder(GameObject* go, std::string tag, bool recordFrames = true) {
        auto* r = go->AddComponent<Recorder>(log, std::move(tag));
        r->recordFrames = recordFrames;
        return r;
    }

    // Declared before the engine: behaviours still write here while the engine tears down.
    ErrorCapture errors;
    CallLog log;
    Engine e;
};

}  // namespace engine::test
