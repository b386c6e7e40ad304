/*
 * Animates one near-miss text: it rises while changing scale, then fades and switches itself off.
 * Init must run first, as it records the colours and positions that Show restores; until then Show
 * and Update do nothing. A single lerpFactor drives both phases, with 1 as the border between
 * them.
 */
#include "scoring/NearMissTxtAnim.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Brivo {

namespace {

engine::Color Transparent(engine::Color c) {
    c.a = 0;
    return c;
}

}  // namespace

void NearMissTxtAnim::Init() {
    trans_ = transform();
    image_ = GetComponentInChildren<engine::Image>(true);
    text_ = GetComponentInChildren<engine::Text>(true);
    if (image_) {
        imageC1 = image_->color;
        imageC0 = Transparent(imageC1);
    }
    if (text_) {
        textC1 = text_->color;
        textC0 = Transparent(textC1);
    }
    showPos0 = trans_->localPosition();
    showPos1 = showPos0 + engine::Vector3{0, deltaY, 0};
    gameObject()->SetActive(false);
}

void NearMissTxtAnim::Show() {
    if (!trans_)
        return;
    trans_->SetLocalPosition(showPos0);
    trans_->SetLocalScale(scale0);
    if (image_)
        image_->color = imageC1;
    if (text_)
        text_->color = textC1;
    lerpFactor = 0;
    gameObject()->SetActive(true);
}

void NearMissTxtAnim::Update() {
    if (!trans_)
        return;
    const float dt = engine::Time::deltaTime();
    if (lerpFactor < 1) {
        // Blending from the current value only nears its target, so kRiseTarget has to lie above 1
        // for the rise to end; kFadeTarget likewise has to lie above kEnd.
        lerpFactor = engine::Mathf::Lerp(lerpFactor, kRiseTarget, speed * dt);
        trans_->SetLocalPosition(engine::Vector3::Lerp(showPos0, showPos1, lerpFactor));
        trans_->SetLocalScale(engine::Vector3::Lerp(scale0, scale1, lerpFactor));
        return;
    }
    lerpFactor = engine::Mathf::Lerp(lerpFactor, kFadeTarget, speed * dt);
    // Image and text each fade by how far lerpFactor has passed their own start value; the last
    // scale change runs in step with the text.
    if (lerpFactor > kImageFadeStart) {
        if (image_)
            image_->color = engine::Color::Lerp(imageC1, imageC0, lerpFactor - kImageFadeStart);
        if (text_)
            text_->color = engine::Color::Lerp(textC1, textC0, lerpFactor - kTextFadeStart);
        trans_->SetLocalScale(engine::Vector3::Lerp(scale1, scale2, lerpFactor - kTextFadeStart));
    }
    if (lerpFactor > kEnd)
        gameObject()->SetActive(false);
}

}  // namespace Brivo
