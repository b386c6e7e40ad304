/*
 * Forwards the static scene calls to the current Engine and keeps no state of its own. Without an
 * engine, queries answer false, null or zero, commands do nothing, and the asynchronous calls
 * return an operation that is already done.
 */
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace engine {

void SceneManager::Register(std::string name, SceneBuilder builder) {
    // Without a current engine the builder is dropped, not queued, so scenes have to be registered
    // after the engine exists.
    if (Engine* e = Engine::Current())
        e->RegisterScene(std::move(name), std::move(builder));
}

bool SceneManager::IsRegistered(std::string_view name) {
    Engine* e = Engine::Current();
    return e && e->IsSceneRegistered(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (Engine* e = Engine::Current())
        return e->LoadSceneAsync(name, mode);
    // Already done, so a caller that polls isDone doesn't wait forever; progress stays 0.
    auto op = std::make_shared<AsyncOperation>();
    op->isDone = true;
    return op;
}

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    Engine* e = Engine::Current();
    return e ? e->LoadScene(name, mode) : nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    if (Engine* e = Engine::Current())
        return e->UnloadSceneAsync(name);
    auto op = std::make_shared<AsyncOperation>();
    op->isDone = true;
    return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
    Engine* e = Engine::Current();
    return e ? e->GetSceneByName(name) : nullptr;
}

Scene* SceneManager::GetActiveScene() {
    Engine* e = Engine::Current();
    return e ? e->activeScene() : nullptr;
}

int SceneManager::sceneCount() {
    Engine* e = Engine::Current();
    return e ? e->loadedSceneCount() : 0;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (Engine* e = Engine::Current())
        e->DontDestroyOnLoad(object);
}

}  // namespace engine
