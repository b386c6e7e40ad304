// Where the game keeps its store and files: --data-dir, else $XDG_DATA_HOME/brivo, else ~/.local/share/brivo.
#pragma once

#include <string>

namespace app {

std::string DefaultDataDirectory();
// Creates the folder if needed and checks that it can be written; false with a reason otherwise.
bool PrepareDataDirectory(const std::string& path, std::string& error);
std::string StorePath(const std::string& dataDir);
// Why the game must not write an output file (trace, screenshot) at `path`: it is the store of `dataDir` or
// one of the store's files (its WAL and shared memory, its journal, a copy kept aside as damaged), by name,
// by a symbolic link or as the same file under another name. Empty when the path is free to write.
std::string StoreFileAt(const std::string& path, const std::string& dataDir);

}  // namespace app
