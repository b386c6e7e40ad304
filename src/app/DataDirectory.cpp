#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace app {

std::string DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/brivo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/brivo";
    return "brivo-data";
}

bool PrepareDataDirectory(const std::string& path, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = "cannot create the data directory " + path + ": " + ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        error = "the data directory " + path + " is not a directory";
        return false;
    }
    std::filesystem::path probe = std::filesystem::path(path) / ".write-test";
    {
        std::ofstream out(probe);
        if (!out || !(out << "ok")) {
            error = "cannot write to the data directory " + path;
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

std::string StorePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "brivo.db").string();
}

}  // namespace app
