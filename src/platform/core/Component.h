// A piece of data or behaviour attached to a GameObject. Behaviour (Behaviour.h) adds the lifecycle.
#pragma once

#include <string>

#include "platform/core/Object.h"

namespace engine {

class Behaviour;
class GameObject;
class Transform;

class Component : public Object {
  public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // The component as a Behaviour, or null: the engine asks this of every component it walks, and a
    // dynamic_cast would compare type names.
    virtual Behaviour* asBehaviour() { return nullptr; }

  protected:
    Component() = default;
    // Called right after the component is attached (gameObject() is valid), before any lifecycle call.
    virtual void OnAttached() {}

  private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
};

}  // namespace engine
