// Builds the fields of a `state` trace line from whatever the loaded scenes hold. Game subsystems that exist
// in this build add their fields here; absent managers give their defaults.
#pragma once

#include "app/TraceFields.h"

namespace app {

class StateReport {
  public:
    TraceFields Build() const;
};

}  // namespace app
