// A scene object: name, own active flag, a Transform, and owned components. Created and destroyed through the
// engine (GameObject::Create, Engine::Destroy); scenes and prefabs build them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {

class Scene;
class Prefab;
class Collider;

class GameObject final : public Object {
  public:
    // Creates an active object under `parent` (world origin when parent is null) in the scene being built, or
    // in the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // First active object with this name in the loaded scenes, or null.
    static GameObject* Find(std::string_view name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    // The collision layer of this object's colliders (see Physics::IgnoreLayerCollision); children do not
    // inherit it. A layer outside 0..31 is logged and ignored.
    int layer() const { return layer_; }
    void SetLayer(int layer);
    Scene* scene() const;
    // The recipe this object was built from, so that copies of it can be made.
    const Prefab* prefab() const { return prefab_; }
    void SetPrefab(const Prefab* prefab) { prefab_ = prefab; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (T* t = As<T>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (T* t = As<T>(c.get()))
                out.push_back(t);
    }
    // Depth-first, this object first; skips inactive objects unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (Transform* child : transform_.children_)
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_)
            return;
        GetComponents(out);
        for (Transform* child : transform_.children_)
            child->gameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>())
                return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Transform;
    explicit GameObject(std::string name);
    // The component as a T, or null. Nothing derives from a final T, so only that exact type is one, and
    // comparing types costs a fraction of a dynamic_cast, which walks the class hierarchy: the interface's
    // walks and the level-load material pass ask this of every component.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>) {
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    }
    void Attach(std::unique_ptr<Component> component);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int layer_ = 0;
    Transform transform_{this};
    std::vector<std::unique_ptr<Component>> components_;
    // Its colliders, which the engine looks at again when the object moves, switches or changes layer.
    std::vector<Collider*> colliders_;
    Scene* scene_ = nullptr;  // set on roots; children report their root's scene
    const Prefab* prefab_ = nullptr;
    std::size_t engineIndex_ = 0;
    bool destroyRequested_ = false;  // Destroy() was called on this object itself, not only on an ancestor
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
