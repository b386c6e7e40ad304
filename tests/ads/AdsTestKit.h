// Pieces shared by the ads tests: the services test kit (an engine on a simulated clock, the game's own
// services server on a real socket), ad networks that answer at once, the story of the ads as the trace
// would read it, and a settings file with some entries changed. Every test ends with the networks shut down
// before the web requests, so nothing reports into the next test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestFolder.h"
#include "platform/ads/AdEvents.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdPresenter.h"
#include "services/ServicesTestKit.h"

namespace adstest {

using engine::AdEvent;
using engine::AdKind;
using engine::AdNetwork;
using Action = engine::AdEvent::Action;

class RecordingAdEvents final : public engine::AdEventSink {
  public:
    RecordingAdEvents() { engine::AdEvents::Install(this); }
    ~RecordingAdEvents() override { engine::AdEvents::Install(nullptr); }
    void OnAdEvent(const AdEvent& event) override { events.push_back(event); }

    int Count(Action action, std::optional<AdNetwork> network = {}, std::optional<AdKind> kind = {}) const {
        int n = 0;
        for (const AdEvent& e : events)
            n += e.action == action && (!network || e.network == *network) && (!kind || e.kind == *kind) ? 1
                                                                                                         : 0;
        return n;
    }
    // "A rewarded" for every show, in order.
    std::vector<std::string> Shows() const {
        std::vector<std::string> shows;
        for (const AdEvent& e : events)
            if (e.action == Action::show)
                shows.push_back(std::string(engine::ToString(e.network)) + " " + engine::ToString(e.kind));
        return shows;
    }
    // The loads that have ended (loaded or failed).
    int Ended() const { return Count(Action::loaded) + Count(Action::failed); }

    std::vector<AdEvent> events;
};

class AdsTest : public servicestest::ServicesTest {
  protected:
    AdsTest() {
        for (app::AdNetworkSettings& network : ads.networks) {
            network.latency = 0;
            network.interstitialSeconds = 1;
            network.rewardedSeconds = 1;
        }
        engine::AdPresenter::SetViewer(engine::AdPresenter::Viewer::watch);
        dir_ = testfolder::FreshTestFolder("brivo-ads");
    }
    ~AdsTest() override {
        engine::AdNetworks::Shutdown();
        engine::AdPresenter::SetViewer(engine::AdPresenter::Viewer::watch);
        engine::AdPresenter::SetBannersAllowed(false);
        std::filesystem::remove_all(dir_);
    }

    AdNetwork AtNetwork(int index) const { return static_cast<AdNetwork>(index); }
    app::AdNetworkSettings& Network(AdNetwork network) {
        return ads.networks[static_cast<std::size_t>(network)];
    }

    // The game's settings file with some entries' texts (and integers) replaced.
    std::string SettingsWith(const std::map<std::string, std::pair<std::string, int>>& changes) {
        std::ifstream in(servicestest::AssetFile("settings.json"));
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json entries = nlohmann::json::parse(text.str());
        for (auto& entry : entries) {
            const auto found = changes.find(entry["key_name"].get<std::string>());
            if (found == changes.end())
                continue;
            entry["string_value"] = found->second.first;
            entry["int_value"] = found->second.second;
        }
        const std::string path = (dir_ / "settings.json").string();
        std::ofstream(path) << entries.dump();
        return path;
    }

    // Steps frames until `done`, resting a little as a frame of play would; false after 20 s.
    bool Await(const std::function<bool()>& done) { return StepUntil(done) >= 0; }
    // Steps `seconds` of simulated time, resting between frames so that the networks' threads report.
    void Play(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    RecordingAdEvents story;

  private:
    std::filesystem::path dir_;
};

}  // namespace adstest
