// The contents of the continue popup, the result screen and the rate-me prompt, laid on their boards (found
// by name under `canvas`), with their controllers under `managers`. The boards' buttons are named after the
// handlers they call.
#pragma once

namespace engine {
class Transform;
}

namespace content {

void BuildScreens(engine::Transform* managers, engine::Transform* canvas);

}  // namespace content
