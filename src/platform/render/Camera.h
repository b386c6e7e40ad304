// The scene camera: a perspective view from the object's transform looking along its +Z with +Y up, and how
// the screen is cleared. viewMatrix() is the one place where the game's left-handed world turns into GL's
// right-handed view space (it flips Z), so nothing else in the game knows about handedness.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Camera final : public Component {
  public:
    enum class ClearFlags {
        SolidColor,  // backgroundColor
        Skybox,      // RenderSettings::skybox (the vertical gradient); backgroundColor without one
    };

    float fieldOfView = 50;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    ClearFlags clearFlags = ClearFlags::SolidColor;
    // Camera::main() picks the first enabled camera with isMain on an active object.
    bool isMain = true;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Null when there is none.
    static Camera* main();

    // World to GL view space: the inverse of the camera's position and rotation, then Z flipped.
    Matrix4x4 viewMatrix() const;
    // GL clip space from view space, for a width / height aspect (1 when not positive).
    Matrix4x4 projectionMatrix(float aspect) const;
    // Screen pixels of a world point (origin bottom left, for the current screen size); z is the distance in
    // front of the camera along its forward axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;

  private:
    bool enabled_ = true;
};

}  // namespace engine
