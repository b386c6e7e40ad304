/*
 * Gives each object a table slot at construction, a freed one before a new one, and retires it at
 * destruction, so that a lookup can tell a live object from one whose slot was emptied or reused.
 */
#include "platform/core/Object.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t live = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

Object::Object() {
    Registry& r = TheRegistry();
    if (!r.freeSlots.empty()) {
        slot_ = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(r.slots.size());
        r.slots.emplace_back();
    }
    r.slots[slot_].object = this;
    generation_ = r.slots[slot_].generation;
    ++r.live;
}

Object::~Object() {
    Registry& r = TheRegistry();
    r.slots[slot_].object = nullptr;
    // A reference to slot 3 at generation 1 stops resolving here, even once a new object takes
    // slot 3 at generation 2.
    ++r.slots[slot_].generation;
    r.freeSlots.push_back(slot_);
    --r.live;
}

Object* Object::Resolve(std::uint32_t slot, std::uint32_t generation) {
    Registry& r = TheRegistry();
    if (slot >= r.slots.size())
        return nullptr;
    const Slot& s = r.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() {
    return TheRegistry().live;
}

}  // namespace engine
