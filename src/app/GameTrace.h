// Reports the game's moments into the run's trace: a `hook` line for every hook of the game, level and board
// managers (board hooks carry the board); as the analytics sink, an `analytics` line for every built
// parameter set, which also goes to a JSON Lines file in the data directory; and as the services sink, the
// `services` line that ends the settings request and a `stat` line for every statistics upload; as the ad
// event sink, an `ad` line for every ad requested, loaded, failed, shown, paid or closed.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/TraceWriter.h"
#include "flow/BoardManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/ads/AdEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "services/AnalyticsSink.h"
#include "services/ServicesSink.h"

namespace app {

class GameTrace final : public Brivo::AnalyticsSink, public Brivo::ServicesSink, public engine::AdEventSink {
  public:
    // Subscribes to the managers of every "Main" scene the engine builds from now on; analytics sets are
    // appended to `analyticsPath`.
    GameTrace(engine::Engine& engine, TraceWriter& trace, std::string analyticsPath);
    ~GameTrace() override;
    GameTrace(const GameTrace&) = delete;
    GameTrace& operator=(const GameTrace&) = delete;

    void Deliver(std::string_view gameName, std::string_view eventName,
                 const Brivo::AnalyticsParameters& parameters) override;

    void SettingsApplied(int entries) override;
    void SettingsFailed(std::string_view error) override;
    void Statistic(std::string_view name, int value, StatResult result) override;

    void OnAdEvent(const engine::AdEvent& event) override;

    // The parameter set as a JSON object text.
    static std::string ToJson(const Brivo::AnalyticsParameters& parameters);

  private:
    void HandleSceneBuilt(engine::Scene& scene);
    void Subscribe();
    void Unsubscribe();
    void Hook(std::string_view name, std::string_view board = {});
    double now() const;
    long frame() const;

    engine::Engine& engine_;
    TraceWriter& trace_;
    static constexpr std::size_t kAnalyticsLineRoom = 1024;
    std::string analyticsPath_;
    std::string analyticsLine_;
    std::array<char, 4096> analyticsBuffer_{};
    std::FILE* analyticsFile_ = nullptr;
    bool analyticsFailed_ = false;
    engine::Ref<Brivo::GameManager> game_;
    engine::Ref<Brivo::LevelManager> levels_;
    engine::Ref<Brivo::BoardManager> boards_;
};

}  // namespace app
