#include "presentation/GuiSwitch.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Brivo {

void GuiSwitch::Awake() {
    // Nothing moves until the switch is first used.
    if (!initialised)
        SetEnabled(false);
}

void GuiSwitch::Init() {
    initialised = true;
    trans = transform();
    handleTrans = trans->childCount() > 0 ? trans->GetChild(0) : nullptr;
    handleRectTrans = handleTrans ? engine::RectTransform::Of(handleTrans->gameObject()) : nullptr;
    if (const engine::RectTransform* r = handleRectTrans.get()) {
        const engine::Vector2 p = r->localPosition();
        rect = {p.x, p.y, r->size.x, r->size.y};
    }
    bgImage = gameObject()->GetComponent<engine::Image>();
    handleImage = handleTrans ? handleTrans->gameObject()->GetComponent<engine::Image>() : nullptr;
    Disable(true);
}

void GuiSwitch::Enable() {
    if (!initialised)
        Init();
    switchEnabled = true;
    SetEnabled(true);
}

void GuiSwitch::Disable(bool hard) {
    if (!initialised)
        Init();
    switchEnabled = false;
    if (!hard) {
        SetEnabled(true);
        return;
    }
    rect = {disablePos.x, disablePos.y, size0.x, size0.y};
    if (handleTrans)
        handleTrans->SetLocalPosition({disablePos.x, disablePos.y, 0});
    if (engine::RectTransform* r = handleRectTrans.get())
        r->size = size0;
    if (engine::Image* image = handleImage.get())
        image->color = switchOffHandleColor;
    if (engine::Image* image = bgImage.get())
        image->color = switchOffBgColor;
}

void GuiSwitch::Switch() {
    if (switchEnabled)
        Disable(false);
    else
        Enable();
}

void GuiSwitch::Update() {
    const float dt = engine::Time::unscaledDeltaTime();
    switchFactor += switchEnabled ? dt * switchSpeed : -dt * switchSpeed;
    if ((switchEnabled && switchFactor >= 1) || (!switchEnabled && switchFactor <= 0))
        SetEnabled(false);
    const float f = switchFactor;
    const float w = animScaleFactor.Evaluate(f);
    const engine::Vector2 position = engine::Vector2::Lerp(disablePos, enablePos, f);
    const engine::Vector2 size = engine::Vector2::Lerp(size0, size1, w);
    rect = {position.x, position.y, size.x, size.y};
    if (handleTrans)
        handleTrans->SetLocalPosition({position.x, position.y, 0});
    if (engine::RectTransform* r = handleRectTrans.get())
        r->size = size;
    if (engine::Image* image = handleImage.get())
        image->color = engine::Color::Lerp(switchOffHandleColor, switchOnHandleColor, f);
    if (engine::Image* image = bgImage.get())
        image->color = engine::Color::Lerp(switchOffBgColor, switchOnBgColor, f);
    trans->SetLocalScale(engine::Vector3::Lerp(transScale0, transScale1, w));
}

}  // namespace Brivo
