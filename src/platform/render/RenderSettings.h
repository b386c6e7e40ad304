// Scene-wide look, read by the renderer every frame: linear (or exponential) fog, ambient light, the one
// directional light, and the sky material that a Skybox camera clears to (the "Gradient" shader reads
// "_ColorTop" and "_ColorBot"). One set for the process; Reset() puts back the defaults.
#pragma once

#include <memory>

#include "platform/core/Math.h"

namespace engine {

class Material;

class RenderSettings {
  public:
    enum class FogMode { Linear, Exponential, ExponentialSquared };

    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline FogMode fogMode = FogMode::Linear;
    // Linear fog: none before the start distance, full at the end distance (from the camera).
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    // Exponential modes.
    static inline float fogDensity = 0.01f;
    // Ambient light of surfaces facing up; those facing down get ambientGroundColor, and the ones between a
    // mix of the two by how far up they face.
    static inline Color ambientLight{0.45f, 0.45f, 0.5f, 1};
    static inline Color ambientGroundColor{0.45f, 0.45f, 0.5f, 1};
    static inline std::shared_ptr<Material> skybox;
    // The direction the light travels (from the light into the scene), unit length.
    static inline Vector3 lightDirection{-0.3213938f, -0.7660444f, 0.5566704f};
    static inline Color lightColor = Color::white();
    static inline float lightIntensity = 1;

    static void Reset();
    // 0 (no fog) .. 1 (fog colour only) at `distance` from the camera, for the current settings.
    static float FogFactor(float distance);
};

}  // namespace engine
