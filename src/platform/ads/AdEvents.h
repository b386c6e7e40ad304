// The story of a run's ads, for its trace: every load asked for, loaded or failed, every ad shown, every
// reward paid and every close, from the networks and from the mediation that picked them. Report may be
// called on any thread; the installed sink hears each event on the main thread, in the order reported (one
// reported on the main thread at once).
#pragma once

#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"

namespace engine {

struct AdEvent {
    enum class Action { request, loaded, failed, show, reward, close };

    AdNetwork network = AdNetwork::A;
    AdKind kind = AdKind::banner;
    Action action = Action::request;
    // Why a load failed.
    std::string error;
    // The rotation entry that asked for a shown ad (show), or -1.
    int rotation = -1;
    // Whether the viewer closed the ad before its end (close).
    std::optional<bool> early;

    static const char* ToString(Action action);
};

class AdEventSink {
  public:
    virtual ~AdEventSink() = default;
    virtual void OnAdEvent(const AdEvent& event) = 0;
};

class AdEvents {
  public:
    // Main thread; null removes the sink.
    static void Install(AdEventSink* sink);
    // Any thread.
    static void Report(AdEvent event);

    // Main thread: the mediation says which rotation entry asks for the next ad shown; -1 none. A network
    // takes it into the show event of the ad it shows next on the main thread.
    static void SetShowRotation(int index);
    static int TakeShowRotation();
};

}  // namespace engine
