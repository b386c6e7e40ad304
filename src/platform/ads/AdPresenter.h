// How the stand-in ad networks put their ads on screen. A full-screen ad is an overlay on top of everything
// (AdOverlay): the network's name, the kind, the advertiser, a countdown, a close button (a rewarded video
// offers it only once it has played to its end) and, for a rewarded video, an early close that forfeits the
// reward; Escape closes early too. While it shows, the game's time scale and master volume are 0 and the
// game's input is captured, as a real ad pauses the game; at its close both come back as they were. One ad
// shows at a time: another one asked for meanwhile follows once it has closed.
//
// Banner views are strips along the top or bottom edge, shown only while the game allows banners (the boards
// that take one). The overlay's controls are buttons named Button_AdClose, Button_AdCloseEarly,
// Button_AdCreative (the ad itself) and Button_AdBanner, so a script clicks them by name.
//
// Who watches: the viewer (the person at the desktop, or a script's clicks: ignore), or an automatic one that
// watches every ad to its end and closes it (watch) or closes it at once (closeEarly).
//
// Main thread only; an ad asked for on another thread is shown from the main thread.
#pragma once

#include <functional>
#include <string_view>

#include "platform/ads/AdTypes.h"
#include "platform/core/Event.h"

namespace engine {

class AdOverlay;

class AdPresenter {
  public:
    enum class Viewer { watch, closeEarly, ignore };

    // Called on the main thread.
    struct Handlers {
        std::function<void()> opened;
        // A rewarded video or interstitial played to its end.
        std::function<void()> completed;
        std::function<void()> clicked;
        // completed: whether it had played to its end when it closed.
        std::function<void(bool completed)> closed;
    };

    static void Present(AdCreative creative, Handlers handlers);
    static bool IsShowing();

    // Returns a handle for RemoveBanner (0 when there is no engine to show it on). A banner shown later at
    // the same edge covers an earlier one until it is removed.
    static int ShowBanner(const AdCreative& creative, bool top, std::function<void()> clicked);
    static void RemoveBanner(int handle);
    static void SetBannersAllowed(bool allowed);

    static void SetViewer(Viewer viewer);
    static Viewer viewer();
    // "watch", "close-early", "ignore".
    static bool ParseViewer(std::string_view text, Viewer& viewer);

    // A full-screen ad closed (network, kind).
    static Event<AdNetwork, AdKind>& Closed();

    // Drops the ads waiting to show and every banner; the ad on screen closes without its handlers.
    static void Reset();

  private:
    friend class AdOverlay;
    // The overlay of the current engine, built on first use; null without an engine.
    static AdOverlay* Overlay();
};

}  // namespace engine
