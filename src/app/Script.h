// Input scripts for headless and desktop runs: timed pointer, click, key, dump and quit commands, one a line.
//
//   at T press X Y | move X Y | release | tap X Y | click NAME | key back | dump | quit
//
// T is seconds of real time since start; X and Y are fractions of the screen (0..1, origin bottom left).
// `#` starts a comment. A script with any error is rejected as a whole, so a run never plays half a script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
    double time = 0.0;
    enum class Kind { Press, Move, Release, Tap, Click, Key, Dump, Quit } kind = Kind::Quit;
    float x = 0, y = 0;
    std::string name;  // click target, or the key name "back"
    int line = 0;      // 1-based line in the script

    bool operator==(const ScriptCommand&) const = default;
};

struct ScriptParseResult {
    bool ok = false;
    std::string error;                    // "script:LINE: what is wrong", the first error only
    std::vector<ScriptCommand> commands;  // sorted by time; equal times keep their order in the file
};

ScriptParseResult ParseScript(std::string_view text);
// Reads and parses a file; an unreadable file gives "script: cannot read PATH: reason".
ScriptParseResult LoadScript(const std::string& path);

}  // namespace app
