/*
 * Takes one run of the game from start-up to the last save. Init reads the script, opens the store
 * and the trace, installs the sinks and loads the first scene; each Step feeds due input, runs one
 * engine frame and tests the end conditions; Shutdown writes the closing state and saves.
 * Process-wide hooks such as the current store, the sinks and the log listeners point into this
 * session, so the destructor takes them down in a fixed order.
 */
#include "app/GameSession.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Autoplay.h"
#include "app/DataDirectory.h"
#include "app/GameTrace.h"
#include "app/Script.h"
#include "app/UiLookup.h"
#include "content/Content.h"
#include "platform/ads/AdEvents.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdPresenter.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Calendar.h"
#include "platform/core/Log.h"
#include "platform/core/OperatingSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Tuning.h"
#include "services/EventManager.h"
#include "services/ServicesSink.h"

namespace app {
namespace {

// Headless, links the game opens go to the trace.
class TracedLinks final : public engine::OsBackend {
  public:
    TracedLinks(engine::Engine& engine, TraceWriter& trace) : engine_(engine), trace_(trace) {}
    bool OpenUrl(const std::string& url) override {
        trace_.WriteLink(engine_.time().unscaledTime, static_cast<long>(engine_.time().frameCount), url);
        return true;
    }

  private:
    engine::Engine& engine_;
    TraceWriter& trace_;
};

}  // namespace

engine::AdPresenter::Viewer ChooseAdViewer(const Options& options) {
    engine::AdPresenter::Viewer viewer = engine::AdPresenter::Viewer::ignore;
    if (engine::AdPresenter::ParseViewer(options.adViewer, viewer))
        return viewer;
    // Nobody else would close an ad: headless without a script, or the bot at the controls.
    const bool unattended = (options.headless && options.script.empty()) || options.autoplay;
    // A script counts as someone who can close ads, but the bot overrides that: headless with a
    // script gives ignore, and adding autoplay gives watch.
    return unattended ? engine::AdPresenter::Viewer::watch : engine::AdPresenter::Viewer::ignore;
}

GameSession::GameSession(Options options, std::unique_ptr<engine::Clock> clock)
    : options_(std::move(options)), engine_(std::make_unique<engine::Engine>(std::move(clock))) {}

GameSession::~GameSession() {
    // The final state line and the save need the trace, the engine and the store, so this comes
    // before any teardown. It does nothing more if the front end has already called it.
    Shutdown();
    Brivo::EventManager::SetSink(nullptr);
    Brivo::ServicesSink::Install(nullptr);
    engine::AdEvents::Install(nullptr);
    if (options_.headless)
        engine::OperatingSystem::SetBackend(nullptr);
    // The sinks above pointed at this object, so they are cleared first. Its own destructor
    // unsubscribes from the engine, which must therefore still exist.
    gameTrace_.reset();
    // The listeners read the engine's time when they fire, so they must be gone before the engine
    // is.
    DisconnectTrace();
    engine_.reset();
    // The store stays current until the engine is gone, so objects that end with the engine can
    // still reach it.
    engine::Store::SetCurrent(nullptr);
    engine::Calendar::SetToday(std::nullopt);
}

double GameSession::now() const {
    return engine_->time().unscaledTime;
}

std::optional<int> GameSession::Init(std::string& error) {
    // The script is parsed before anything else, so a bad one ends the run before the store is
    // opened or an output file truncated.
    if (!options_.script.empty()) {
        ScriptParseResult parsed = LoadScript(options_.script);
        if (!parsed.ok) {
            error = parsed.error;
            return 2;
        }
        script_.emplace(std::move(parsed.commands));
    }
    if (auto failed = services_.Load(options_, error))
        return failed;
    std::string dataDir = options_.dataDir.empty() ? DefaultDataDirectory() : options_.dataDir;
    if (!PrepareDataDirectory(dataDir, error))
        return 1;
    if (!store_.Open(StorePath(dataDir))) {
        error = store_.LastError();
        return 1;
    }
    engine::Store::SetCurrent(&store_);
    // Opening an output file truncates it: never one that holds the player's progress.
    for (const std::string& output : OutputFiles()) {
        if (const std::string storeFile = StoreFileAt(output, dataDir); !storeFile.empty()) {
            error = "will not write " + output + ": " + storeFile;
            return 1;
        }
    }
    if (!options_.trace.empty() && !trace_.Open(options_.trace)) {
        error = "cannot write the trace file " + options_.trace + ": " + trace_.Error();
        return 1;
    }
    // Connected before the services start and the scene loads, so what they log reaches the trace.
    ConnectTrace();
    // Seeded before the first scene loads, so random draws made while loading repeat too. The cast
    // wraps large seeds but keeps them distinct: 4294967295 becomes -1.
    if (options_.seed)
        engine::Random::InitState(static_cast<int>(*options_.seed));
    engine::Calendar::SetToday(engine::LocalDate::Parse(options_.date));
    engine_->input().SetScreenSize(options_.width, options_.height);

    // Must exist before the scene is loaded, because it finds the game's managers when the engine
    // reports the main scene as built.
    gameTrace_ = std::make_unique<GameTrace>(*engine_, trace_, dataDir + "/analytics.jsonl");
    Brivo::EventManager::SetSink(gameTrace_.get());
    Brivo::ServicesSink::Install(gameTrace_.get());
    engine::AdEvents::Install(gameTrace_.get());
    engine::AdPresenter::SetViewer(ChooseAdViewer(options_));
    if (options_.headless)
        engine::OperatingSystem::SetBackend(std::make_unique<TracedLinks>(*engine_, trace_));
    services_.Start(options_, dataDir);
    // Designer values; without a usable file the built-in ones hold, and the game says why.
    std::string tuningError;
    if (!engine::Tuning::Load(std::string(BRIVO_ASSET_DIR) + "/tuning.json", tuningError))
        engine::Log::Error(tuningError);
    // The name is looked up only after the content is registered; an unknown one is a usage error,
    // hence exit code 2.
    content::RegisterContent();
    const std::string scene = options_.scene.empty() ? content::kMainScene : options_.scene;
    if (!engine::SceneManager::IsRegistered(scene)) {
        error = "there is no scene named '" + scene + "'";
        return 2;
    }
    engine::SceneManager::LoadScene(scene);
    if (options_.autoplay)
        autoplay_ = std::make_unique<Autoplay>(options_.levels.value_or(0));
    return std::nullopt;
}

std::vector<std::string> GameSession::OutputFiles() const {
    std::vector<std::string> files;
    if (!options_.trace.empty())
        files.push_back(options_.trace);
    for (const Screenshot& shot : options_.screenshots)
        files.push_back(shot.file);
    return files;
}

void GameSession::ConnectTrace() {
    // Without a trace the listener ids stay 0, which DisconnectTrace takes as "not connected".
    if (!trace_.IsOpen())
        return;
    logListener_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
        trace_.WriteLog(now(), static_cast<long>(engine_->time().frameCount), level, text);
    });
    soundListener_ = engine::AudioSystem::AddPlayListener([this](const engine::AudioClip& clip, float volume,
                                                                 float pitch) {
        trace_.WriteSound(now(), static_cast<long>(engine_->time().frameCount), clip.name(), volume, pitch);
    });
    hapticListener_ = engine::Haptics::AddListener([this](engine::HapticStrength strength) {
        trace_.WriteHaptic(now(), static_cast<long>(engine_->time().frameCount), engine::ToString(strength));
    });
}

void GameSession::DisconnectTrace() {
    if (logListener_)
        engine::Log::RemoveListener(logListener_);
    if (soundListener_)
        engine::AudioSystem::RemovePlayListener(soundListener_);
    if (hapticListener_)
        engine::Haptics::RemoveListener(hapticListener_);
    logListener_ = soundListener_ = hapticListener_ = 0;
}

void GameSession::WriteState() {
    if (trace_.IsOpen())
        trace_.Write(now(), static_cast<long>(engine_->time().frameCount), "state", state_.Build());
}

void GameSession::ClickButtonNamed(const std::string& name) {
    engine::Vector2 point;
    if (!ScreenPointOfActiveButton(name, point)) {
        engine::Log::Error("script: no active button named " + name);
        return;
    }
    // Only the press happens here. The release waits for the next ApplyScript, so one whole frame
    // sees the button held down.
    engine_->input().PointerDown(point);
    releasePending_ = true;
}

void GameSession::ApplyScript(double t) {
    engine::InputState& input = engine_->input();
    // The release owed by a tap or click goes out before new commands, so a press due now starts a
    // fresh one instead of being released at once.
    if (releasePending_) {
        input.PointerUp(input.pointerPosition());
        releasePending_ = false;
    }
    if (!script_)
        return;
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    for (const ScriptCommand& c : script_->Due(t)) {
        // Script positions are fractions of the screen: on 540 by 960, the point 0.5, 0.25 becomes
        // 270, 240.
        engine::Vector2 p{c.x * w, c.y * h};
        switch (c.kind) {
            case ScriptCommand::Kind::Press:
                input.PointerDown(p);
                break;
            case ScriptCommand::Kind::Move:
                input.PointerMove(p);
                break;
            case ScriptCommand::Kind::Release:
                input.PointerUp(input.pointerPosition());
                break;
            case ScriptCommand::Kind::Tap:
                input.PointerDown(p);
                releasePending_ = true;
                break;
            case ScriptCommand::Kind::Click:
                ClickButtonNamed(c.name);
                break;
            case ScriptCommand::Kind::Key:
                input.BackKey();
                break;
            case ScriptCommand::Kind::Dump:
                // Only noted here and written after the frame; several dumps due together give one
                // state line.
                dumpPending_ = true;
                break;
            case ScriptCommand::Kind::Quit:
                quitRequested_ = true;
                break;
        }
    }
}

bool GameSession::Step() {
    if (quitRequested_)
        return false;
    // Script times are real seconds since the start; what is due by this frame's time is latched by it.
    ApplyScript(engine_->realTimeNow());
    // Checked again because the script may have just asked to quit. That frame is then not run,
    // and a dump due with it is left to the state line of Shutdown.
    if (quitRequested_)
        return false;
    // The bot acts after the script and before the frame, so the input of both is seen by the same
    // frame.
    if (autoplay_)
        autoplay_->BeforeFrame(*engine_);
    engine_->Frame();
    engine::AudioSystem::Update(engine_->time().unscaledDeltaTime);
    // A dump reports the state as of the frame that its time falls in.
    if (dumpPending_) {
        WriteState();
        dumpPending_ = false;
    }
    if (TraceFailed())
        return false;
    if (autoplay_ && autoplay_->Finished())
        return false;
    const engine::TimeState& time = engine_->time();
    // The limits are tested after the frame, so a limit of 0 still runs one.
    if (options_.frames && static_cast<long long>(time.frameCount) >= *options_.frames)
        return false;
    if (options_.seconds && time.unscaledTime >= *options_.seconds)
        return false;
    // A frame or time limit, or the bot, keeps the run going after the script has ended. Without
    // them the run ends with the script, but not while a release is owed: a script ending in a tap
    // gets one more frame. With no script either, only a quit request or a failed trace ends it.
    bool bounded = options_.frames || options_.seconds || options_.autoplay;
    if (!bounded && script_ && script_->Finished() && !releasePending_)
        return false;
    return true;
}

int GameSession::Shutdown() {
    if (shutDown_)
        return exitStatus_;
    shutDown_ = true;
    WriteState();
    // Before the save: the ad networks stop reporting, and requests in flight end now rather than at their
    // time-outs.
    engine::AdNetworks::Shutdown();
    services_.Stop();
    // Called for its effect: the state line or the services' last lines may be the first that
    // could not be written, and that must reach the exit status.
    TraceFailed();
    // The store may not be open here, since the destructor also comes this way after an Init that
    // failed early.
    if (store_.IsOpen() && !store_.Save()) {
        std::cerr << "brivo: the game's progress could not be saved: " << store_.SaveError() << "\n";
        exitStatus_ = 1;
    }
    return exitStatus_;
}

bool GameSession::TraceFailed() {
    // Once a failure is seen it stays set, so the message is printed a single time while later
    // calls still return true.
    if (traceFailed_ || !trace_.Failed())
        return traceFailed_;
    // Said here rather than logged: a log line would go to the trace that cannot be written.
    std::cerr << "brivo: " << trace_.Error() << "\n";
    traceFailed_ = true;
    exitStatus_ = 1;
    return true;
}

std::string GameSession::SaveNotice() const {
    return store_.SaveFailing() ? "Progress cannot be saved (" + store_.SaveError() + ")" : "";
}

}  // namespace app
