/*
 * Builds canvas elements in steps: Element makes the object and sizes its rectangle, and AddImage,
 * AddText and AddSlide each attach one component to an object that exists already. Label and
 * AddButton chain these steps into a finished element. What comes back is the new object or
 * component, so the caller can go on setting it up. PlaceAfterSibling changes the order among
 * siblings afterwards.
 */
#include "content/UiBuilder.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace content {

using namespace engine;

GameObject* Element(std::string name, Transform* parent, Vector2 position, Vector2 size) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    // The object may come with a RectTransform already; one is added only when it has none.
    auto* rect = go->GetComponent<RectTransform>() ? go->GetComponent<RectTransform>()
                                                   : go->AddComponent<RectTransform>();
    rect->size = size;
    go->transform()->SetLocalPosition({position.x, position.y, 0});
    return go;
}

Image* AddImage(GameObject* object, Color color, std::shared_ptr<const Sprite> sprite) {
    auto* image = object->AddComponent<Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    return image;
}

Text* AddText(GameObject* object, std::string text, float fontSize, Color color, bool bold) {
    auto* label = object->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    return label;
}

Text* Label(std::string name, Transform* parent, Vector2 position, Vector2 size, std::string text,
            float fontSize, Color color, bool bold) {
    return AddText(Element(std::move(name), parent, position, size), std::move(text), fontSize, color, bold);
}

Button* AddButton(std::string handlerName, Transform* parent, Vector2 position, Vector2 size, Color color,
                  std::shared_ptr<const Sprite> sprite) {
    // Made on the first call and shared by the buttons that pass no sprite of their own.
    static const auto pill = Sprite::RoundedRectangle("pill", 0.5f);
    GameObject* go = Element(std::move(handlerName), parent, position, size);
    AddImage(go, color, sprite ? std::move(sprite) : pill);
    return go->AddComponent<Button>();
}

Brivo::GuiRectAnim* AddSlide(GameObject* object, Brivo::GuiRectAnim::AnimDirection direction, float speed) {
    auto* anim = object->AddComponent<Brivo::GuiRectAnim>();
    anim->myDirection = direction;
    anim->speed = speed;
    return anim;
}

void PlaceAfterSibling(GameObject* object, const std::string& siblingName) {
    Transform* t = object->transform();
    const Transform* parent = t->parent();
    const Transform* sibling = parent ? parent->Find(siblingName) : nullptr;
    // Taking the object out moves later siblings down by one, so the target depends on the side it
    // comes from. In A B C, moving C after A gives 0 + 1 = 1 (A C B); moving A after C gives 2 + 0
    // = 2 (B C A).
    if (sibling)
        t->SetSiblingIndex(sibling->GetSiblingIndex() +
                           (sibling->GetSiblingIndex() < t->GetSiblingIndex() ? 1 : 0));
}

}  // namespace content
