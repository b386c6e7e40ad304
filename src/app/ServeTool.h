// `brivo serve`: runs the services server on 127.0.0.1 until SIGINT or SIGTERM, its first line of output
// "listening on 127.0.0.1:PORT"; with --dump-stats prints the stored player statistics instead.
#pragma once

#include <iosfwd>
#include <string>

#include "app/CommandLine.h"

namespace app {

int RunServeTool(const ServeCommand& command, const std::string& dataDir, std::ostream& out,
                 std::ostream& err);

// The settings file in the game's assets.
std::string DefaultSettingsFile();
// The ad networks' server settings in the game's assets.
std::string DefaultAdsFile();

}  // namespace app
