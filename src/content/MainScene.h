#pragma once

#include "platform/core/Scene.h"

namespace content {

// The persistent scene: the managers, the camera and the canvas with all ten screen boards.
void BuildMainScene(engine::Scene& scene);

}  // namespace content
