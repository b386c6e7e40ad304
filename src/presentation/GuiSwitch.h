// An animated on/off switch: a background (the switch's own image) and a handle (its first child) that
// slides between the off and on positions while both change colour and the handle squashes along a curve.
// The per-frame step runs only while the handle moves, on real time.
#pragma once

#include "platform/core/AnimationCurve.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Rect.h"

namespace engine {
class Image;
class RectTransform;
class Transform;
}  // namespace engine

namespace Brivo {

class GuiSwitch : public engine::Behaviour {
  public:
    engine::Color switchOnBgColor = engine::Color::Hex(0x81C784);
    engine::Color switchOnHandleColor = engine::Color::white();
    engine::Color switchOffBgColor = engine::Color::Hex(0xB0ACBF);
    engine::Color switchOffHandleColor = engine::Color::Hex(0xEDEAF2);
    engine::Transform* handleTrans = nullptr;
    engine::Ref<engine::RectTransform> handleRectTrans;
    engine::Transform* trans = nullptr;
    engine::Vector2 disablePos{-20, 0};
    engine::Vector2 enablePos{20, 0};
    engine::Vector2 size0{40, 40};
    engine::Vector2 size1{40, 40};
    engine::Vector3 transScale0{1, 1, 1};
    engine::Vector3 transScale1{1, 1, 1};
    engine::AnimationCurve animScaleFactor;
    float switchSpeed = 4;
    // Working copy of the handle's rectangle: position (x, y) and size.
    engine::Rect rect;
    engine::Ref<engine::Image> bgImage;
    engine::Ref<engine::Image> handleImage;
    bool initialised = false;
    float switchFactor = 0;
    bool switchEnabled = false;

    void Awake() override;
    void Update() override;

    void Enable();
    void Disable(bool hard = false);
    void Switch();

  private:
    void Init();
};

}  // namespace Brivo
