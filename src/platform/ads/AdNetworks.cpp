/*
 * Keeps one report thread per network, made on first request, and takes them all down again along
 * with the other ad state.
 */
#include "platform/ads/AdNetworks.h"

#include <array>
#include <mutex>

#include "platform/ads/AdPresenter.h"
#include "platform/ads/AdReportThread.h"
#include "platform/ads/NetworkA.h"
#include "platform/ads/NetworkB.h"

namespace engine::AdNetworks {
namespace {

struct Threads {
    std::mutex mutex;
    std::array<std::shared_ptr<AdReportThread>, 3> byNetwork;
};

Threads& TheThreads() {
    static Threads threads;
    return threads;
}

}  // namespace

std::shared_ptr<AdReportThread> ReportThread(AdNetwork network) {
    Threads& t = TheThreads();
    std::lock_guard lock(t.mutex);
    std::shared_ptr<AdReportThread>& thread = t.byNetwork[static_cast<std::size_t>(network)];
    if (!thread)
        thread = std::make_shared<AdReportThread>();
    return thread;
}

void Shutdown() {
    std::array<std::shared_ptr<AdReportThread>, 3> stopping;
    {
        Threads& t = TheThreads();
        std::lock_guard lock(t.mutex);
        stopping.swap(t.byNetwork);
    }
    // Stopped outside the lock: Stop may wait for a running task, which could itself call
    // ReportThread. After the swap such a call gets a fresh thread.
    for (const auto& thread : stopping)
        if (thread)
            thread->Stop();
    networkb::Sdk::Reset();
    networka::RewardedVideo::Shared().Reset();
    AdPresenter::Reset();
}

}  // namespace engine::AdNetworks
