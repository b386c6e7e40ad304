#include "content/ServicesContent.h"

#include "platform/core/GameObject.h"
#include "services/GameAds.h"

namespace content {

using engine::GameObject;

void BuildServices(engine::Transform*, engine::Transform*) {
    GameObject::Create("GameAds")->AddComponent<Brivo::GameAds>();
}

}  // namespace content
