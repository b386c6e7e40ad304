// Command line of the `brivo` binary: the game run and its `prefs`, `layout`, `serve` and `gallery`
// subcommands. Tests, tools and the autoplay bot drive the game through these flags, so their names and
// meanings stay stable.
//
// Parsing never prints or exits; the caller does both from the ParseResult.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/server/ServerFault.h"

namespace app {

struct Screenshot {
    double seconds = 0.0;  // real time since start
    std::string file;

    bool operator==(const Screenshot&) const = default;
};

struct Options {
    bool headless = false;
    std::string dataDir;  // empty: the user's data folder for the application
    std::string config;
    std::string scene;  // empty: the game's main scene
    std::optional<std::uint32_t> seed;
    float dt = 1.0f / 60.0f;
    std::optional<int> frames;  // at most one of frames and seconds is set
    std::optional<double> seconds;
    std::string script;
    std::string trace;
    bool autoplay = false;
    std::optional<int> levels;  // only with autoplay
    std::vector<Screenshot> screenshots;
    std::string date;  // YYYY-MM-DD; empty: the system's local date
    int width = 540;
    int height = 960;
    // Base address of the settings, internet check and statistics endpoints, without a trailing '/';
    // replaces the configuration's addresses. Empty: the configuration decides.
    std::string services;
    bool offline = false;
    // Who watches a shown ad: "watch" (to the end, then close), "close-early" (closes it at once, no reward)
    // or "ignore" (leaves it to the script's clicks or the player). Empty: watch when no script and no player
    // decides (headless, or the bot on the desktop), else ignore.
    std::string adViewer;
    bool help = false;
    bool version = false;

    bool operator==(const Options&) const = default;
};

struct PrefsCommand {
    enum Kind { List, Get, Set, Reset };
    Kind kind = List;
    std::string key;    // Get, Set
    std::string value;  // Set; an integer when obscured
    bool obscured = false;

    bool operator==(const PrefsCommand&) const = default;
};

// Exactly one of level and range is set; a plot only with a range.
struct LayoutCommand {
    std::optional<int> level;
    std::optional<std::pair<int, int>> range;  // inclusive, first <= second
    bool json = false;
    std::string plot;  // a .png or .svg file for the difficulty curve of the range; empty for none

    bool operator==(const LayoutCommand&) const = default;
};

struct ServeCommand {
    static constexpr int kDefaultPort = 8088;

    int port = kDefaultPort;  // 0: any free port
    std::string settings;     // empty: the settings file in assets/
    ServerFault fault;
    bool dumpStats = false;
    std::string ads;  // empty: the ad networks' file in assets/

    bool operator==(const ServeCommand&) const = default;
};

struct GalleryCommand {
    std::string out;  // the folder the pictures go to

    bool operator==(const GalleryCommand&) const = default;
};

struct ParseResult {
    bool ok = false;
    int exitCode = 2;   // 0 when ok; 2 for a usage error
    std::string error;  // one line naming the problem, without the "brivo: " prefix
    Options options;    // global options are filled for subcommands too
    std::optional<PrefsCommand> prefs;
    std::optional<LayoutCommand> layout;
    std::optional<ServeCommand> serve;
    std::optional<GalleryCommand> gallery;
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

// The full usage printed by --help.
std::string UsageText();
// One line for stderr after an error.
std::string UsageHint();

}  // namespace app
