// The game's own services server on 127.0.0.1: the settings endpoint, the internet check, the player
// statistics and the stand-in ad networks' ads, each an endpoint of its own (ServiceEndpoint), with fault
// switches that break every answer the same way. `brivo serve` runs it on its own; the game embeds it on a
// free port when no settings host is configured.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/server/AdServerSettings.h"
#include "app/server/ServerFault.h"

namespace app {

struct ServicesServerOptions {
    // 0: any free port.
    int port = 0;
    // The JSON array of settings entries to serve, read once at start.
    std::string settingsFile;
    // Where the statistics database (services.db) lives; empty keeps the statistics in memory.
    std::string dataDir;
    ServerFault fault;
    // Fill, latency and the rest of each ad network.
    AdServerSettings ads;
    // Lines for the operator: what is wrong with the settings file, and each request when logRequests is set.
    std::function<void(const std::string&)> note;
    bool logRequests = false;
};

class ServicesServer {
  public:
    explicit ServicesServer(ServicesServerOptions options);
    // Stops.
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    // Reads the settings file, binds 127.0.0.1 and serves on a thread of its own; false with the reason.
    bool Start(std::string& error);
    // Ends requests that are waiting on a fault at once, then stops serving. Safe to call twice.
    void Stop();

    int port() const;
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;

    // The statistics database of a data directory.
    static std::string StatisticsPath(const std::string& dataDir);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
