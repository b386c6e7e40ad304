/*
 * Restores the process-wide look to its defaults and turns a camera distance into a fog amount
 * from the current static settings.
 */
#include "platform/render/RenderSettings.h"

#include <cmath>

#include "platform/render/Material.h"

namespace engine {

void RenderSettings::Reset() {
    // These values repeat the member initialisers in the header, so a default changed in one place
    // must change in the other too.
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogMode = FogMode::Linear;
    fogStartDistance = 0;
    fogEndDistance = 300;
    fogDensity = 0.01f;
    ambientLight = {0.45f, 0.45f, 0.5f, 1};
    ambientGroundColor = {0.45f, 0.45f, 0.5f, 1};
    skybox.reset();
    lightDirection = {-0.3213938f, -0.7660444f, 0.5566704f};
    lightColor = Color::white();
    lightIntensity = 1;
}

float RenderSettings::FogFactor(float distance) {
    if (!fog)
        return 0;
    switch (fogMode) {
        case FogMode::Linear: {
            float span = fogEndDistance - fogStartDistance;
            // An empty or reversed range would divide by zero or flip the ramp, so it becomes a
            // hard step at the end distance. With the defaults 0 and 300, distance 75 passes this
            // test and gives 0.25.
            if (span <= 0)
                return distance >= fogEndDistance ? 1.0f : 0.0f;
            return Mathf::Clamp01((distance - fogStartDistance) / span);
        }
        case FogMode::Exponential:
            return Mathf::Clamp01(1.0f - std::exp(-fogDensity * distance));
        case FogMode::ExponentialSquared: {
            float d = fogDensity * distance;
            return Mathf::Clamp01(1.0f - std::exp(-d * d));
        }
    }
    return 0;
}

}  // namespace engine
