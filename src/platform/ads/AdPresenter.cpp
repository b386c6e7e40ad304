/*
 * Passes ad requests to one AdOverlay and holds the settings that outlive it: the viewer and
 * whether banners are allowed. Present and ShowBanner build the overlay through Overlay when
 * needed; the other calls act only on one that exists.
 */
#include "platform/ads/AdPresenter.h"

#include <utility>

#include "platform/ads/AdOverlay.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThread.h"
#include "platform/core/MainThreadDispatcher.h"

namespace engine {
namespace {

Ref<AdOverlay> gOverlay;
AdPresenter::Viewer gViewer = AdPresenter::Viewer::watch;
bool gBannersAllowed = false;

}  // namespace

AdOverlay* AdPresenter::Overlay() {
    if (AdOverlay* overlay = gOverlay.get())
        return overlay;
    if (!Engine::Current())
        return nullptr;
    gOverlay.Reset(AdOverlay::Build());
    // The flag may have been set before there was an overlay to hear it, so a new one is given the
    // remembered value.
    gOverlay->SetBannersAllowed(gBannersAllowed);
    return gOverlay.get();
}

void AdPresenter::Present(AdCreative creative, Handlers handlers) {
    if (!MainThread::IsCurrent()) {
        // Both arguments move into the task, which calls Present again on the main thread; the
        // lambda is mutable so that it can move them on.
        MainThreadDispatcher::Instance().Enqueue(
            [creative = std::move(creative), handlers = std::move(handlers)]() mutable {
                Present(std::move(creative), std::move(handlers));
            });
        return;
    }
    if (AdOverlay* overlay = Overlay())
        overlay->Present(std::move(creative), std::move(handlers));
}

bool AdPresenter::IsShowing() {
    const AdOverlay* overlay = gOverlay.get();
    return overlay && overlay->IsShowing();
}

int AdPresenter::ShowBanner(const AdCreative& creative, bool top, std::function<void()> clicked) {
    AdOverlay* overlay = Overlay();
    return overlay ? overlay->ShowBanner(creative, top, std::move(clicked)) : 0;
}

void AdPresenter::RemoveBanner(int handle) {
    if (AdOverlay* overlay = gOverlay.get())
        overlay->RemoveBanner(handle);
}

void AdPresenter::SetBannersAllowed(bool allowed) {
    gBannersAllowed = allowed;
    if (AdOverlay* overlay = gOverlay.get())
        overlay->SetBannersAllowed(allowed);
}

void AdPresenter::SetViewer(Viewer viewer) {
    gViewer = viewer;
}

AdPresenter::Viewer AdPresenter::viewer() {
    return gViewer;
}

// An unknown text returns false and leaves viewer as it was.
bool AdPresenter::ParseViewer(std::string_view text, Viewer& viewer) {
    if (text == "watch")
        viewer = Viewer::watch;
    else if (text == "close-early")
        viewer = Viewer::closeEarly;
    else if (text == "ignore")
        viewer = Viewer::ignore;
    else
        return false;
    return true;
}

Event<AdNetwork, AdKind>& AdPresenter::Closed() {
    static Event<AdNetwork, AdKind> closed;
    return closed;
}

// The viewer, the banner flag and the listeners of Closed stay.
void AdPresenter::Reset() {
    if (AdOverlay* overlay = gOverlay.get())
        overlay->Reset();
}

}  // namespace engine
