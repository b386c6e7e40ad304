/*
 * Forwards prefab and counter calls to the current Engine, so callers need no engine pointer. With
 * no current engine, registration and counting do nothing, lookups and copies give null, and the
 * counters read 0.
 */
#include "platform/core/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

void Resources::Register(std::string path, Prefab::Recipe recipe) {
    if (Engine* e = Engine::Current())
        e->RegisterPrefab(std::move(path), std::move(recipe));
}

const Prefab* Resources::Load(std::string_view path) {
    Engine* e = Engine::Current();
    return e ? e->LoadPrefab(path) : nullptr;
}

void Resources::UnloadUnusedAssets() {
    if (Engine* e = Engine::Current())
        ++e->unloadAssetsCount();
}

int Resources::unloadCount() {
    Engine* e = Engine::Current();
    return e ? e->unloadAssetsCount() : 0;
}

void GC::Collect() {
    if (Engine* e = Engine::Current())
        ++e->collectCount();
}

int GC::collectCount() {
    Engine* e = Engine::Current();
    return e ? e->collectCount() : 0;
}

GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
    Engine* e = Engine::Current();
    return e ? e->Instantiate(prefab, parent) : nullptr;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original)
        return nullptr;
    // Only the prefab and the parent are passed on, so changes made to the original since it was
    // built are not carried over to the copy.
    if (!original->prefab()) {
        Log::Error("Instantiate: '" + original->name() + "' was not built from a prefab");
        return nullptr;
    }
    return Instantiate(original->prefab(), parent);
}

}  // namespace engine
