// Finds the on-screen centre of the active button whose object has a given name (the script's "click NAME").
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace app {

bool ScreenPointOfActiveButton(const std::string& name, engine::Vector2& screenPixels);

}  // namespace app
