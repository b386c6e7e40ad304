#include "platform/ads/AdEvents.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/core/MainThreadDispatcher.h"

namespace engine {
namespace {

std::atomic<AdEventSink*> gSink{nullptr};
int gShowRotation = -1;

struct Pending {
    std::mutex mutex;
    std::vector<AdEvent> events;
};

Pending& ThePending() {
    static Pending pending;
    return pending;
}

// Main thread: hands the sink every event reported so far, in the order reported.
void Flush() {
    std::vector<AdEvent> events;
    {
        Pending& p = ThePending();
        std::lock_guard lock(p.mutex);
        events.swap(p.events);
    }
    for (const AdEvent& event : events)
        if (AdEventSink* sink = gSink.load())
            sink->OnAdEvent(event);
}

}  // namespace

const char* AdEvent::ToString(Action action) {
    switch (action) {
        case Action::request:
            return "request";
        case Action::loaded:
            return "loaded";
        case Action::failed:
            return "failed";
        case Action::show:
            return "show";
        case Action::reward:
            return "reward";
        case Action::close:
            return "close";
    }
    return "?";
}

void AdEvents::Install(AdEventSink* sink) {
    gSink = sink;
}

void AdEvents::Report(AdEvent event) {
    // Nobody listens (no trace): nothing to hand the main thread.
    if (!gSink.load())
        return;
    {
        Pending& p = ThePending();
        std::lock_guard lock(p.mutex);
        p.events.push_back(std::move(event));
    }
    // On the main thread at once, after what other threads reported before; from another thread at the next
    // drain of the dispatcher.
    if (MainThread::IsCurrent())
        Flush();
    else
        MainThreadDispatcher::Instance().Enqueue(Flush);
}

void AdEvents::SetShowRotation(int index) {
    gShowRotation = index;
}

int AdEvents::TakeShowRotation() {
    if (!MainThread::IsCurrent())
        return -1;
    return std::exchange(gShowRotation, -1);
}

}  // namespace engine
