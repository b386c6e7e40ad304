// `brivo prefs list | get KEY | set KEY VALUE [--obscured] | reset`: inspects and edits the store of a data
// directory without starting the game.
#pragma once

#include <iosfwd>
#include <string>

#include "app/CommandLine.h"

namespace app {

int RunPrefsTool(const PrefsCommand& command, const std::string& dataDir, std::ostream& out,
                 std::ostream& err);

}  // namespace app
