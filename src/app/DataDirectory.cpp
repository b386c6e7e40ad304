/*
 * Finds the folder for the game's store, makes sure it can be used, and helps keep output files
 * off the store. The environment gives a default folder, preparing it creates and probes it, and
 * the store's path is built inside it. An output path can then be compared with the store's files
 * before it is opened.
 */
#include "app/DataDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace app {
namespace {

constexpr const char* kStoreName = "brivo.db";

}  // namespace

std::string DefaultDataDirectory() {
    // An empty variable counts as unset; with neither set, the folder is relative to the working
    // directory.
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
    // A trial file tests the folder for writing. The inner block closes it before it is removed,
    // and a failed removal is ignored.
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
    return (std::filesystem::path(dataDir) / kStoreName).string();
}

std::string StoreFileAt(const std::string& path, const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Symbolic links are resolved in the part of the path that exists, so an output file not yet
    // created can be compared too.
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path folder = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
    const std::string name = target.filename().string();
    const std::string store = kStoreName;
    const bool storeName = name == store || name == store + "-wal" || name == store + "-shm" ||
                           name == store + "-journal" || name.starts_with(store + ".damaged-");
    if (target.parent_path() == folder && storeName)
        return path + " is one of the store's files in " + dataDir;
    // The same file under another name (a hard link).
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path storeFile = folder / (std::string(kStoreName) + suffix);
        // Both files must exist first: comparing a missing file is an error, not a plain "no".
        if (fs::exists(target, ec) && fs::exists(storeFile, ec) && fs::equivalent(target, storeFile, ec))
            return path + " is the store's file " + storeFile.string();
    }
    return {};
}

}  // namespace app
