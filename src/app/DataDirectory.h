// Where the game keeps its store and files: --data-dir, else $XDG_DATA_HOME/brivo, else ~/.local/share/brivo.
#pragma once

#include <string>

namespace app {

std::string DefaultDataDirectory();
// Creates the folder if needed and checks that it can be written; false with a reason otherwise.
bool PrepareDataDirectory(const std::string& path, std::string& error);
std::string StorePath(const std::string& dataDir);

}  // namespace app
