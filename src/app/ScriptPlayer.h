// Hands out the commands of a parsed script as the run's real time passes them.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "app/Script.h"

namespace app {

class ScriptPlayer {
  public:
    // Commands must be sorted by time, as ParseScript returns them.
    explicit ScriptPlayer(std::vector<ScriptCommand> commands);

    // The commands due at real time t that were not handed out before, in order. The view stays valid for the
    // player's lifetime; nothing is allocated.
    std::span<const ScriptCommand> Due(double t);
    bool Finished() const { return next_ == commands_.size(); }

  private:
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
};

}  // namespace app
