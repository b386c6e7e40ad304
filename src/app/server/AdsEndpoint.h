// The stand-in ad networks' ad server:
//   GET /api/ads/<network>/<kind>?unit=<ad unit>   network a, b or c; kind banner, interstitial or rewarded
// After the network's latency it answers 200 with one ad
//   {"id", "network", "kind", "unit", "title", "seconds", "reportDelay", "color", "verdict"}
// as often as the network's fill says, 204 (no fill) otherwise, and 500 when the network is broken. A request
// without a valid ad unit (networks A and C) or without a valid SDK key in X-Sdk-Key (network B) answers 400
// or 401. The SDK key is never written anywhere.
#pragma once

#include <functional>
#include <mutex>
#include <random>

#include "app/server/AdServerSettings.h"
#include "app/server/ServiceEndpoint.h"

namespace app {

class AdsEndpoint final : public ServiceEndpoint {
  public:
    // `wait` sleeps the given seconds, or less when the server stops; false when it stopped.
    AdsEndpoint(AdServerSettings settings, std::function<bool(double)> wait);
    void Register(httplib::Server& server) override;

  private:
    // Whether this request gets an ad, by the network's fill.
    bool Fills(int fill);

    const AdServerSettings settings_;
    const std::function<bool(double)> wait_;
    std::mutex mutex_;
    std::mt19937 random_;
    unsigned serial_ = 0;
};

}  // namespace app
