/*
 * Turns what happens in the game into trace lines stamped with the engine's unscaled time and
 * frame number. Each time the main scene is built, the old subscriptions are dropped, the managers
 * looked up again and their events hooked; analytics, services results and ad events arrive
 * through the sink methods instead. Analytics sets also go to a file of their own, which is
 * written even when no trace is open.
 */
#include "app/GameTrace.h"

#include "app/AnalyticsLine.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <variant>

#include "content/Content.h"
#include "platform/core/Log.h"
#include "platform/net/ServicesConfig.h"

namespace app {

GameTrace::GameTrace(engine::Engine& engine, TraceWriter& trace, std::string analyticsPath)
    : engine_(engine), trace_(trace), analyticsPath_(std::move(analyticsPath)) {
    engine_.sceneBuilt.Add(
        this, std::function<void(engine::Scene&)>([this](engine::Scene& scene) { HandleSceneBuilt(scene); }));
    // The file, its buffer and the line's room are made now: an event in play then writes without the heap.
    analyticsLine_.reserve(kAnalyticsLineRoom);
    // Append mode keeps the lines of earlier runs.
    analyticsFile_ = std::fopen(analyticsPath_.c_str(), "a");
    if (analyticsFile_) {
        // The buffer has to be set before the first write to the stream. It is a member, so it
        // outlives the stream, which the destructor's body closes.
        std::setvbuf(analyticsFile_, analyticsBuffer_.data(), _IOFBF, analyticsBuffer_.size());
    } else {
        // Logged once here; from then on Deliver skips the file but still writes to the trace.
        analyticsFailed_ = true;
        engine::Log::Error("analytics: cannot append to " + analyticsPath_);
    }
}

GameTrace::~GameTrace() {
    // Uses the engine and the managers, so this object must be destroyed before the engine.
    engine_.sceneBuilt.RemoveAll(this);
    Unsubscribe();
    if (analyticsFile_)
        std::fclose(analyticsFile_);
}

double GameTrace::now() const {
    return engine_.time().unscaledTime;
}
long GameTrace::frame() const {
    return static_cast<long>(engine_.time().frameCount);
}

void GameTrace::HandleSceneBuilt(engine::Scene& scene) {
    // Other scenes leave the present subscriptions as they are.
    if (scene.name() != content::kMainScene)
        return;
    // Must come before the references are replaced, because the old handlers are removed through
    // them. Without it, managers that are found again would report each event twice.
    Unsubscribe();
    game_.Reset(engine_.FindObjectOfType<Brivo::GameManager>(true));
    levels_.Reset(engine_.FindObjectOfType<Brivo::LevelManager>(true));
    boards_.Reset(engine_.FindObjectOfType<Brivo::BoardManager>(true));
    Subscribe();
}

void GameTrace::Hook(std::string_view name, std::string_view board) {
    trace_.WriteHook(now(), frame(), name, board);
}

void GameTrace::Subscribe() {
    // The handler keeps the bare pointer, so `name` must outlive the subscription, as the string
    // literals below do. Registering under `this` lets RemoveAll find the handler later.
    auto hook = [this](engine::Event<>& event, const char* name) {
        event.Add(this, std::function<void()>([this, name] { Hook(name); }));
    };
    if (Brivo::GameManager* game = game_.get()) {
        hook(game->OnGameRun, "OnGameRun");
        hook(game->OnGameOver, "OnGameOver");
        hook(game->OnGameWin, "OnGameWin");
        hook(game->OnGameRestart, "OnGameRestart");
        hook(game->OnGameContinue, "OnGameContinue");
        hook(game->OnStartTransitToAnotherPlatform, "OnStartTransitToAnotherPlatform");
        hook(game->OnEndTransitToAnotherPlatform, "OnEndTransitToAnotherPlatform");
    }
    if (Brivo::LevelManager* levels = levels_.get()) {
        hook(levels->OnLevelLoadStarts, "OnLevelLoadStarts");
        hook(levels->OnLevelLoadIsDone, "OnLevelLoadIsDone");
        hook(levels->OnLevelUnload, "OnLevelUnload");
        hook(levels->OnLevelNextChunk, "OnLevelNextChunk");
    }
    if (Brivo::BoardManager* boards = boards_.get()) {
        using Board = Brivo::BoardManager::Board;
        // These events carry the board as an argument, so the helper for plain events does not fit
        // them.
        boards->OnBoardShow.Add(this, std::function<void(Board)>([this](Board b) {
                                    Hook("OnBoardShow", Brivo::BoardManager::ToString(b));
                                }));
        boards->OnBoardHide.Add(this, std::function<void(Board)>([this](Board b) {
                                    Hook("OnBoardHide", Brivo::BoardManager::ToString(b));
                                }));
    }
}

void GameTrace::Unsubscribe() {
    if (Brivo::GameManager* game = game_.get()) {
        // Every event hooked in Subscribe has to be listed here as well; one left out would go on
        // calling this object after its destruction.
        for (engine::Event<>* e :
             {&game->OnGameRun, &game->OnGameOver, &game->OnGameWin, &game->OnGameRestart,
              &game->OnGameContinue, &game->OnStartTransitToAnotherPlatform,
              &game->OnEndTransitToAnotherPlatform})
            e->RemoveAll(this);
    }
    if (Brivo::LevelManager* levels = levels_.get()) {
        for (engine::Event<>* e : {&levels->OnLevelLoadStarts, &levels->OnLevelLoadIsDone,
                                   &levels->OnLevelUnload, &levels->OnLevelNextChunk})
            e->RemoveAll(this);
    }
    if (Brivo::BoardManager* boards = boards_.get()) {
        boards->OnBoardShow.RemoveAll(this);
        boards->OnBoardHide.RemoveAll(this);
    }
    game_.Reset();
    levels_.Reset();
    boards_.Reset();
}

void GameTrace::SettingsApplied(int entries) {
    trace_.WriteServicesApplied(now(), frame(), engine::ServicesConfig::Current().source, entries);
}

void GameTrace::SettingsFailed(std::string_view error) {
    trace_.WriteServicesFailed(now(), frame(), engine::ServicesConfig::Current().source, error);
}

void GameTrace::Statistic(std::string_view name, int value, StatResult result) {
    trace_.WriteStat(now(), frame(), name, value, ToString(result));
}

void GameTrace::OnAdEvent(const engine::AdEvent& event) {
    trace_.WriteAd(now(), frame(), engine::ToString(event.network), engine::ToString(event.kind),
                   engine::AdEvent::ToString(event.action), event.rotation, event.error, event.early);
}

std::string GameTrace::ToJson(const Brivo::AnalyticsParameters& parameters) {
    // Starts as an object so that an empty set gives {} and not null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& entry : parameters.entries) {
        const auto& key = entry.first;
        // The visit stores each value with its own type, so numbers stay unquoted. If a key comes
        // twice, the later value wins.
        std::visit([&object, &key](const auto& v) { object[key] = v; }, entry.second);
    }
    return object.dump();
}

void GameTrace::Deliver(std::string_view gameName, std::string_view eventName,
                        const Brivo::AnalyticsParameters& parameters) {
    // The JSON text is built only for an open trace, as building it allocates memory.
    if (trace_.IsOpen())
        trace_.WriteAnalytics(now(), frame(), eventName, ToJson(parameters));
    if (analyticsFailed_ || !analyticsFile_)
        return;
    WriteAnalyticsLine(analyticsLine_, now(), gameName, eventName, parameters);
    std::fwrite(analyticsLine_.data(), 1, analyticsLine_.size(), analyticsFile_);
    // Flushed after every line, so events already delivered are not lost in the buffer if the game
    // crashes.
    std::fflush(analyticsFile_);
}

}  // namespace app
