// Prefabs: named recipes that build a fresh copy of an object tree ("Prefabs/ScenePrefab"), and copies of
// objects that were built from one. Memory is released deterministically, so the collection calls only count.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

class Prefab {
  public:
    using Recipe = std::function<GameObject*(Transform* parent)>;
    Prefab(std::string path, Recipe recipe) : path_(std::move(path)), recipe_(std::move(recipe)) {}
    const std::string& path() const { return path_; }

  private:
    friend class Engine;
    std::string path_;
    Recipe recipe_;
};

class Resources {
  public:
    static void Register(std::string path, Prefab::Recipe recipe);
    // Null (and an error log line) for an unknown path.
    static const Prefab* Load(std::string_view path);
    static void UnloadUnusedAssets();
    static int unloadCount();
};

class GC {
  public:
    static void Collect();
    static int collectCount();
};

// Builds a copy of the prefab under `parent`; Awake/OnEnable of the copy run once the whole tree exists.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);
// A copy of an object that was built from a prefab (its recipe builds the copy); null otherwise.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

}  // namespace engine
