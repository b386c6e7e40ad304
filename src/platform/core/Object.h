// Base of everything that lives in a scene, and the weak reference that reads as none once its object is
// gone. Every object owns one slot of a process-wide table; a slot's generation grows when its object dies,
// so a stale reference fails to resolve instead of dangling (routines and delayed calls can outlive what they
// point at).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    // True between Destroy() and the end of the frame, when the object is actually removed.
    bool isMarkedForDestroy() const { return markedForDestroy_; }

    // Resolves a (slot, generation) pair to the live object, or null.
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation);
    static std::size_t LiveCount();

  private:
    friend class Engine;
    std::uint32_t slot_;
    std::uint32_t generation_;
    bool markedForDestroy_ = false;
};

// Weak reference to an object of type T. Reads as none after the object is destroyed; never dangles.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }

    void Reset(T* object = nullptr) {
        ptr_ = object;
        if (object) {
            slot_ = object->slot();
            generation_ = object->generation();
        }
    }
    T* get() const {
        if (!ptr_)
            return nullptr;
        return Object::Resolve(slot_, generation_) ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

  private:
    T* ptr_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
