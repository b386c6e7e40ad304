// The look of the play: the camera's framing per state, the pastel colour sets, the gradient sky, the fog
// and the dimmer in front of the camera.
#pragma once

namespace engine {
class GameObject;
}

namespace content {

// Adds the gameplay camera, the colour manager (under `managers`) and the dimmer to the main camera object.
void BuildLook(engine::GameObject* cameraObject, engine::GameObject* managers);
// The light, sky and world colours of colour set `index`, without the managers that change them in play:
// for pictures of the content.
void ApplyLevelLook(int index);
// Adds the controller that keeps the universal shader's materials within the device's budget.
void BuildShaderLod(engine::GameObject* managers);

}  // namespace content
