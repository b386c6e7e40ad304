// Where a run's services are: reads the configuration file (--config, else the one in the assets), then
// --offline turns the services off, --services points them at a given server, and with no settings host
// configured the game starts its own services server on a free port of 127.0.0.1 (where the build has one:
// the browser build has not, and plays on its first-run settings, without ads). The result is installed
// as engine::ServicesConfig::Current() for the game.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "platform/net/ServicesConfig.h"

namespace app {

class ServicesServer;

class ServicesSetup {
  public:
    ServicesSetup();
    // Stops.
    ~ServicesSetup();
    ServicesSetup(const ServicesSetup&) = delete;
    ServicesSetup& operator=(const ServicesSetup&) = delete;

    // Reads the configuration; a --config file that cannot be read or is malformed returns 2 with the
    // reason, a broken default file is logged and its keys read as empty.
    std::optional<int> Load(const Options& options, std::string& error);
    // Decides the addresses (starting the embedded server when needed) and installs the configuration.
    void Start(const Options& options, const std::string& dataDir);
    // Cancels the requests in flight without waiting for their time-outs, stops the embedded server and
    // removes the configuration.
    void Stop();

    const engine::ServicesConfig& config() const { return config_; }

  private:
    engine::ServicesConfig config_;
    // Shared so that its deleter is bound where the server is made: a build without the server (a page has no
    // sockets) never needs its type.
    std::shared_ptr<ServicesServer> embedded_;
};

// The configuration file in the game's assets.
std::string DefaultConfigFile();

}  // namespace app
