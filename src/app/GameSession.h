// One run of the game, whatever front end drives it: opens the store, builds the engine and the content,
// feeds the input script, writes the trace, and decides when the run ends. The headless runner and the
// desktop front end both call Step() once a frame after advancing or reading their clock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ScriptPlayer.h"
#include "app/ServicesSetup.h"
#include "app/StateReport.h"
#include "app/TraceWriter.h"
#include "platform/ads/AdPresenter.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace app {

class Autoplay;
class GameTrace;

// Who watches the ads of a run: --ad-viewer, else the automatic viewer that watches every ad to its end
// when nobody else would close one (headless without a script, or with --autoplay), else the player or the
// script's clicks.
engine::AdPresenter::Viewer ChooseAdViewer(const Options& options);

class GameSession {
  public:
    GameSession(Options options, std::unique_ptr<engine::Clock> clock);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the store, the trace and the script and loads the first scene. On failure returns the exit code
    // (1 for an unusable data directory or trace file, 2 for a bad script) and the message in `error`.
    std::optional<int> Init(std::string& error);

    // Feeds due script commands, runs one engine frame; false once the run should end (also when the trace
    // cannot be written: the run's record would be lost).
    bool Step();
    // Saves the store and writes the final state line, once. The run's exit status: 1 when the last save of
    // the store failed (the reason is on stderr, and every failure was logged when it happened) or the trace
    // could not be written, else 0.
    int Shutdown();
    // What the player must be told while progress cannot be saved (the desktop shows it); empty otherwise.
    std::string SaveNotice() const;

    engine::Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }
    engine::Store& store() { return store_; }
    TraceWriter& trace() { return trace_; }
    // Real seconds since the start, as of the last frame.
    double now() const;
    void RequestQuit() { quitRequested_ = true; }
    void WriteState();

  private:
    void ApplyScript(double t);
    void ClickButtonNamed(const std::string& name);
    void ConnectTrace();
    std::vector<std::string> OutputFiles() const;
    // Whether writing the trace failed; the first time, says so on stderr.
    bool TraceFailed();
    void DisconnectTrace();

    Options options_;
    ServicesSetup services_;
    engine::Store store_;
    std::unique_ptr<engine::Engine> engine_;
    TraceWriter trace_;
    std::optional<ScriptPlayer> script_;
    StateReport state_;
    std::unique_ptr<GameTrace> gameTrace_;
    std::unique_ptr<Autoplay> autoplay_;
    bool quitRequested_ = false;
    bool releasePending_ = false;
    bool dumpPending_ = false;
    bool shutDown_ = false;
    bool traceFailed_ = false;
    int exitStatus_ = 0;
    int logListener_ = 0;
    int soundListener_ = 0;
    int hapticListener_ = 0;
};

}  // namespace app
