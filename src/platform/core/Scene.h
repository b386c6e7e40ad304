// Scenes: named builders registered with the engine, loaded (built) and unloaded as a unit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
  public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    int handle() const { return handle_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }

  private:
    friend class Engine;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    bool persistent_ = false;  // the scene of objects kept across loads
    std::vector<GameObject*> roots_;
};

// Progress of an asynchronous load or unload; isDone turns true in a later frame than the request.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0;
};

enum class LoadSceneMode { Single, Additive };

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
  public:
    static void Register(std::string name, SceneBuilder builder);
    static bool IsRegistered(std::string_view name);
    // Builds the scene at the start of the next frame; Single unloads every other scene except kept objects.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Builds at once (start-up).
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    static Scene* GetSceneByName(std::string_view name);
    static Scene* GetActiveScene();
    static int sceneCount();
    static void DontDestroyOnLoad(GameObject* object);
};

}  // namespace engine
