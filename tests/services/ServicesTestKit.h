// Pieces shared by the services tests: an engine on a simulated clock with a fresh preferences store, the
// game's own services server on a real socket, a sink that keeps what the services report, and frames
// stepped until something arrives from the network.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/server/ServicesServer.h"
#include "platform/ads/AdNetworks.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/OperatingSystem.h"
#include "platform/net/Http.h"
#include "platform/net/ServicesConfig.h"
#include "platform/store/Store.h"
#include "services/ServicesSink.h"

namespace servicestest {

inline std::string AssetFile(const std::string& name) {
    return std::string(BRIVO_SOURCE_DIR) + "/assets/" + name;
}

class RecordingServicesSink : public Brivo::ServicesSink {
  public:
    struct Stat {
        std::string name;
        int value;
        StatResult result;
        bool operator==(const Stat&) const = default;
        friend void PrintTo(const Stat& s, std::ostream* os) {
            *os << s.name << "=" << s.value << " " << ToString(s.result);
        }
    };
    RecordingServicesSink() { Install(this); }
    ~RecordingServicesSink() override { Install(nullptr); }
    void SettingsApplied(int entries) override { settings.push_back("applied " + std::to_string(entries)); }
    void SettingsFailed(std::string_view error) override {
        settings.push_back("failed " + std::string(error));
    }
    void Statistic(std::string_view name, int value, StatResult result) override {
        stats.push_back({std::string(name), value, result});
    }
    std::vector<std::string> settings;
    std::vector<Stat> stats;
};

class ServicesTest : public testing::Test {
  protected:
    ServicesTest() {
        engine::Log::SetStderrEnabled(false);
        logId_ = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            (level == engine::LogLevel::Error ? errors : infos).emplace_back(text);
        });
        engine::Store::CurrentOrFallback().DeleteAll();
        engine::OperatingSystem::ClearOpenedUrls();
        engine::ServicesConfig::SetCurrent(config);
    }
    ~ServicesTest() override {
        // GameAds starts the ad networks: their report threads end here, not while the process exits.
        engine::AdNetworks::Shutdown();
        engine::Http::Shutdown();
        engine::MainThreadDispatcher::Instance().Drain();
        engine::ServicesConfig::SetCurrent({});
        engine::Log::RemoveListener(logId_);
        engine::Log::SetStderrEnabled(true);
    }

    // Starts the services server and points the configuration at it; `totalTimeout` replaces the 10 s.
    void Serve(app::ServerFault fault = {}, const std::string& settingsFile = AssetFile("settings.json"),
               double totalTimeout = engine::HttpRequest::kTotalTimeoutSeconds) {
        app::ServicesServerOptions options;
        options.settingsFile = settingsFile;
        options.fault = fault;
        options.ads = ads;
        server = std::make_unique<app::ServicesServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        config.enabled = true;
        config.source = "url";
        config.UseServicesAt(server->BaseUrl());
        config.totalTimeoutSeconds = totalTimeout;
        engine::ServicesConfig::SetCurrent(config);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            e.simulatedClock()->Advance(1.0 / 60);
            e.Frame();
        }
    }
    // Steps frames, resting 1 ms between them as a frame of play would, until `done` holds; the number of
    // frames it took, or -1 after 20 s.
    int StepUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int frames = 0;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return -1;
            Step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }

    int CountErrors(std::string_view part) const {
        int n = 0;
        for (const std::string& line : errors)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<std::string> errors;
    std::vector<std::string> infos;
    RecordingServicesSink sink;
    engine::ServicesConfig config;
    // What the server's ad networks do; set before Serve.
    app::AdServerSettings ads;
    std::unique_ptr<app::ServicesServer> server;
    engine::Engine e;

  private:
    int logId_ = 0;
};

}  // namespace servicestest
