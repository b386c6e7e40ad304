/*
 * Hands out due commands as a slice of the stored vector; next_ only moves forward, so no command
 * is returned twice.
 */
#include "app/ScriptPlayer.h"

#include <utility>

namespace app {

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

std::span<const ScriptCommand> ScriptPlayer::Due(double t) {
    const std::size_t first = next_;
    while (next_ < commands_.size() && commands_[next_].time <= t)
        ++next_;
    return std::span<const ScriptCommand>(commands_).subspan(first, next_ - first);
}

}  // namespace app
