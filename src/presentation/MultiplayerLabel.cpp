#include "presentation/MultiplayerLabel.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace Brivo {

void MultiplayerLabel::Awake() {
    Disable();
}

void MultiplayerLabel::InitLabel(const std::string& name, std::shared_ptr<const engine::Sprite> sprite,
                                 engine::Vector3 pos) {
    if (text)
        text->text = name;
    if (flagRenderer)
        flagRenderer->sprite = std::move(sprite);
    transform()->SetPosition(pos + engine::Vector3{0, 0, kDepthOffset});
    if (bgSprite && text) {
        engine::Transform* plate = bgSprite->transform();
        engine::Vector3 local = plate->localPosition();
        local.x = GetWidth(*text) - kPlateOffset;
        plate->SetLocalPosition(local);
    }
    gameObject()->SetActive(true);
}

float MultiplayerLabel::GetWidth(const engine::TextMesh& mesh) {
    return engine::FontMetrics::TextAdvance(mesh.text, mesh.fontSize, mesh.bold) * mesh.characterSize * 0.1f;
}

void MultiplayerLabel::Disable() {
    gameObject()->SetActive(false);
}

}  // namespace Brivo
