#pragma once

#include "platform/core/Scene.h"

namespace content {

// A few moving objects, a ticking routine and a trigger gate the movers pass through.
void BuildDemoScene(engine::Scene& scene);

}  // namespace content
