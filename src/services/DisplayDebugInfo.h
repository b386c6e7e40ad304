// Holds a debug text; it shows and does nothing in this game.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace Brivo {

class DisplayDebugInfo : public engine::Behaviour {
  public:
    std::string debugText;
};

}  // namespace Brivo
