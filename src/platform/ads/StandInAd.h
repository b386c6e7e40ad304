// One ad of a stand-in network, the part the three networks' ad objects share. Load asks the ad server for
// an ad of its network, kind and unit (a real HTTP request through Http, sent and answered off the main
// thread); Show puts
// the loaded ad on screen through the presenter; what happens is reported on the network's report thread
// through Reports, in order, the viewer's completion and close after the ad's report delay. An ad loads and
// shows once at a time: a load while loading or loaded does nothing, and a shown full-screen ad may be
// loaded again once it has closed.
//
// Any thread may call every operation. No report reaches the handlers after Dispose has returned, unless
// Dispose is called from inside a report (which then finishes).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/AdTypes.h"

namespace engine {

class AdReportThread;
struct HttpResponse;

class StandInAd : public std::enable_shared_from_this<StandInAd> {
  public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Reports {
        std::function<void()> loaded;
        std::function<void(const std::string& error)> failed;
        // On screen: an impression.
        std::function<void()> opened;
        // Played to its end (a rewarded video has earned its reward).
        std::function<void()> completed;
        std::function<void()> clicked;
        // completed: whether it had played to its end.
        std::function<void(bool completed)> closed;
    };

    static std::shared_ptr<StandInAd> Make(AdNetwork network, AdKind kind, std::string unit, Reports reports);

    // `headers` go with the request; a non-empty `unavailable` fails the load at once with that reason
    // (the network is not set up).
    void Load(Headers headers = {}, std::string unavailable = {});
    bool IsLoaded() const;
    // Neither loading, loaded, showing nor disposed.
    bool IsIdle() const;
    // False when no ad is loaded. A banner shows at the top or bottom edge until disposed.
    bool Show(bool top = false);
    void Dispose();
    bool IsDisposed() const;

    // The loaded ad; meaningful once loaded, on the report thread or after IsLoaded.
    const AdCreative& creative() const { return creative_; }
    AdNetwork network() const { return network_; }
    AdKind kind() const { return kind_; }

  private:
    enum class State { idle, loading, loaded, showing, disposed };

    StandInAd(AdNetwork network, AdKind kind, std::string unit, Reports reports);
    void Send(Headers headers);
    void Finish(const HttpResponse& response);
    void Fail(const std::string& error);
    void Present();
    void Closed(bool completed);
    // Runs `report` on the report thread, after `delay` seconds, unless disposed by then.
    void Post(std::function<void(const Reports&)> report, double delay = 0);

    const AdNetwork network_;
    const AdKind kind_;
    const std::string unit_;
    const Reports reports_;
    const std::shared_ptr<AdReportThread> thread_;
    std::atomic<State> state_{State::idle};
    // Written before the state becomes loaded, read after.
    AdCreative creative_;
    std::recursive_mutex gate_;
    // Main thread: the banner strip's handle.
    int banner_ = 0;
};

}  // namespace engine
