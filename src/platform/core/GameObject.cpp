/*
 * Carries out the scene object operations that reach beyond its own fields. SetActive and SetLayer
 * store the new value before calling the current engine, so it finds the object already changed.
 * Without an engine the field still changes, but Create and Find return null.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components go first (they may look at the object while they unregister), then the hierarchy links.
    components_.clear();
    // transform_ dies with this object, so the parent's list and the children's back pointers must
    // drop its address. The children are left without a parent, not deleted here.
    if (transform_.parent_)
        std::erase(transform_.parent_->children_, &transform_);
    for (Transform* child : transform_.children_)
        child->parent_ = nullptr;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("GameObject::Create without an engine: " + name);
        return nullptr;
    }
    return engine->CreateGameObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
    Engine* engine = Engine::Current();
    if (!engine)
        return nullptr;
    for (const auto& go : engine->objects())
        if (go->activeInHierarchy() && !go->isMarkedForDestroy() && go->name() == name)
            return go.get();
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    if (Engine* engine = Engine::Current())
        engine->OnActiveChanged(this);
}

void GameObject::SetLayer(int layer) {
    // Layer 31 is accepted; 32 or -1 leaves layer_ as it was.
    if (layer < 0 || layer >= PhysicsWorld::kLayerCount) {
        Log::Error("GameObject " + name_ + ": layer " + std::to_string(layer) + " ignored");
        return;
    }
    if (layer_ == layer)
        return;
    layer_ = layer;
    if (Engine* engine = Engine::Current())
        engine->TouchColliders(this);
}

Scene* GameObject::scene() const {
    Engine* engine = Engine::Current();
    return engine ? engine->SceneOf(this) : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The owner is set and the component stored before OnAttached runs, so that hook can already
    // use GetComponent.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    raw->OnAttached();
    if (Engine* engine = Engine::Current())
        engine->OnComponentAttached(this, raw);
}

}  // namespace engine
