// The three stand-in networks as a whole: the report thread of each, and shutting them all down at exit (and
// between tests): the report threads stop and drop what they had not delivered, network B forgets its set-up,
// network A's shared rewarded video its ad, and the ads waiting to show and the banners go. Ads made before a
// shutdown report nothing more.
#pragma once

#include <memory>

#include "platform/ads/AdTypes.h"

namespace engine {

class AdReportThread;

namespace AdNetworks {

// Any thread. A fresh thread after Shutdown.
std::shared_ptr<AdReportThread> ReportThread(AdNetwork network);
// Main thread.
void Shutdown();

}  // namespace AdNetworks
}  // namespace engine
