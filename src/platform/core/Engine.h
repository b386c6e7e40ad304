// The engine: owns the objects, scenes, routines, physics world, input and time of one game instance, and
// runs one frame at a time in a fixed order:
//   advance clocks -> latch input -> build scenes requested last frame -> Start -> physics step (enter
//   events)
//   -> Update -> due routines and delayed calls -> LateUpdate -> main-thread dispatcher -> destroy marked
//   objects
// The front end renders after Frame() returns. One engine exists at a time; the static facades (Time, Input,
// SceneManager, FindObjectOfType, ...) reach it through Engine::Current().
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Clock.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Resources.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

class Engine {
  public:
    // Uses `clock` for real time; a SimulatedClock is created when none is given.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    void Frame();

    Clock& clock() { return *clock_; }
    // The simulated clock, or null when the engine runs on another clock.
    SimulatedClock* simulatedClock() { return dynamic_cast<SimulatedClock*>(clock_.get()); }
    TimeState& time() { return time_; }
    // Real seconds since the start, read from the clock now (the frame's own value is time().unscaledTime).
    double realTimeNow() const { return clock_->Now() - clockStart_; }
    // Makes real time start now, so that a front end whose own start-up took long (a window, GPU programs)
    // runs its first frame at time 0 rather than eating into the script's and screenshots' times. Only before
    // the first frame; ignored afterwards, when real time must never step back.
    void RestartRealTime();
    InputState& input() { return input_; }
    RoutineScheduler& routines() { return routines_; }
    PhysicsWorld& physics() { return *physics_; }

    // Raised after input is latched (the UI event system hooks here) and at the very end of a frame.
    Event<> afterInput;
    Event<> endOfFrame;
    // Raised when a scene's builder has made its objects, before their Awake/OnEnable run: observers (the
    // trace) can subscribe to the new objects' hooks and hear even what Awake raises.
    Event<Scene&> sceneBuilt;

    // Objects
    GameObject* CreateGameObject(std::string name, Transform* parent);
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (go->isMarkedForDestroy() || (!includeInactive && !go->activeInHierarchy()))
                continue;
            if (T* t = go->GetComponent<T>())
                return t;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (go->isMarkedForDestroy() || (!includeInactive && !go->activeInHierarchy()))
                continue;
            go->GetComponents(out);
        }
    }

    // While a construction scope is open, Awake/OnEnable of new behaviours wait until the outermost scope
    // closes, so that a builder can set every field first (scene builders and prefab recipes run inside one).
    void BeginConstruction();
    void EndConstruction();
    bool constructing() const { return constructionDepth_ > 0; }

    // Scenes
    void RegisterScene(std::string name, SceneBuilder builder);
    bool IsSceneRegistered(std::string_view name) const;
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode);
    Scene* LoadScene(std::string_view name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    Scene* GetSceneByName(std::string_view name) const;
    Scene* activeScene() const { return activeScene_; }
    int loadedSceneCount() const;
    void DontDestroyOnLoad(GameObject* object);

    // Prefabs
    void RegisterPrefab(std::string path, Prefab::Recipe recipe);
    const Prefab* LoadPrefab(std::string_view path) const;
    GameObject* Instantiate(const Prefab* prefab, Transform* parent);
    int& unloadAssetsCount() { return unloadAssetsCount_; }
    int& collectCount() { return collectCount_; }

    // Application state, forwarded to every active behaviour.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);

    // Used by Behaviour, GameObject, Transform and Collider.
    void OnComponentAttached(GameObject* object, Component* component);
    void OnActiveChanged(GameObject* object);
    void OnParentChanged(GameObject* object);
    void OnBehaviourEnabledChanged(Behaviour* behaviour);
    void OnBehaviourDestroyed(Behaviour* behaviour);
    // Puts a behaviour that may have per-frame work again (started, enabled, its update on) in the lists of
    // per-frame steps.
    void ScheduleUpdates(Behaviour* behaviour);
    void RegisterCollider(Collider* collider);
    void UnregisterCollider(Collider* collider);
    // Puts a collider (or an object's colliders) in the list the next physics step looks at: it moved,
    // switched, or changed shape or layer. The step looks at no other collider, but those it left behind.
    void TouchCollider(Collider* collider);
    void TouchColliders(const GameObject* object);
    // The same for an object whose world placement may have changed: a parked collider needs no look, as
    // its body's travel and its watched chain (see ParkCollider) account for every way it can move.
    void TouchMovedColliders(const GameObject* object);
    // Looks at every parked collider again in the next step (the collision world's rooms change), or at
    // those of the bodies above a transform whose local placement changed, or of a body that goes.
    void ReleaseParkedColliders();
    void OnChainChanged(const Transform* transform);
    void ForgetRigidbody(Rigidbody* body);
    // How many colliders are parked now (for tests and diagnostics).
    std::size_t ParkedColliderCount() const;
    Scene* SceneOf(const GameObject* object) const;

  private:
    // Behaviours that may have a per-frame step, in creation order; those found without one at the end of
    // a step leave until they may have one again. While a list runs, `next` is the index it runs next.
    struct UpdateList {
        std::vector<Behaviour*> items;
        std::size_t next = 0;
        bool running = false;
    };

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
    };

    void AdvanceClocks();
    void RunStarts();
    void StepPhysics();
    void PlaceCollider(Collider& c, bool reshaped);
    bool DeferPlacement(Collider& c);
    bool DeferFromBody(Collider& c);
    void ParkCollider(Collider& c);
    void UnparkCollider(Collider& c);
    void ReleaseParked(Rigidbody& body);
    void ReleaseTravelled(std::vector<Collider*>& released);
    static bool RenewDeferral(void* engine, int bodyId);
    void RunUpdates(bool late);
    static bool RunsStep(const Behaviour* b, bool late);
    static void Insert(UpdateList& list, Behaviour* b);
    static void Remove(UpdateList& list, Behaviour* b);
    void ProcessSceneRequests();
    void DestroyMarked();
    Scene* BuildScene(std::string_view name, LoadSceneMode mode);
    void UnloadScene(Scene* scene);
    void MarkForDestroy(GameObject* object);
    void UpdateMarks(GameObject* object, bool parentMarked);
    void Awaken(Behaviour* b);
    void Enable(Behaviour* b);
    void Disable(Behaviour* b);
    void PropagateActive(GameObject* object, bool parentActive, std::vector<GameObject*>& changed);
    void RunActivationCallbacks(const std::vector<GameObject*>& changed);
    void DestroyTree(GameObject* object);

    static Engine* current_;
    Engine* previous_ = nullptr;

    std::unique_ptr<Clock> clock_;
    double clockStart_ = 0;
    double lastClock_ = 0;
    TimeState time_;
    InputState input_;
    RoutineScheduler routines_;
    std::unique_ptr<PhysicsWorld> physics_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed, compacted each frame
    std::uint64_t nextBehaviourOrder_ = 0;
    UpdateList updates_;
    UpdateList lateUpdates_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> deferred_;  // attached during construction
    std::vector<Collider*> colliders_;
    std::vector<Collider*> touchedColliders_;
    std::vector<Collider*> touchingScratch_;
    std::vector<Collider*> releasedScratch_;
    // How a rigid body moved between two of its world placements, kept for the next colliders of the same
    // body that were placed with it, by the version they were placed at: a train holder's pieces are looked
    // at one after another, and pieces placed in a few different steps come in turn.
    struct BodyMotion {
        const Transform* body = nullptr;
        std::uint64_t from = 0, to = 0;  // the body's world versions
        float change = 0;                // squared change of its basis
        float turn = 0;                  // its root
        float farthest = 0;              // the largest coordinate of its origin now
        Vector3 moved, x, y, z;          // the change of its origin and of each axis
    };
    std::array<BodyMotion, 16> bodyMotions_{};
    std::vector<Rigidbody*> parkingBodies_;  // bodies that may hold parked colliders
    // Weak: a destroy callback may ask to destroy what an earlier destroy of the same round takes with it.
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    std::vector<Ref<GameObject>> destroyingObjects_;
    std::vector<Ref<Component>> destroyingComponents_;
    std::vector<GameObject*> destroyTree_;
    static constexpr std::size_t kActivationDepthRoom = 8;
    static constexpr std::size_t kActivationRoom = 512;
    std::deque<std::vector<GameObject*>> activationScratch_;
    std::size_t activationDepth_ = 0;
    int constructionDepth_ = 0;
    bool behavioursDirty_ = false;

    std::unordered_map<std::string, SceneBuilder> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    Scene* buildingScene_ = nullptr;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::shared_ptr<AsyncOperation>> pendingUnloads_;
    int nextSceneHandle_ = 1;

    std::unordered_map<std::string, std::unique_ptr<Prefab>> prefabs_;
    int unloadAssetsCount_ = 0;
    int collectCount_ = 0;
};

// Scoped construction: Awake/OnEnable of everything built inside run when the scope closes.
class ConstructionScope {
  public:
    ConstructionScope();
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

void Destroy(GameObject* object);
void Destroy(Component* component);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    Engine* e = Engine::Current();
    return e ? e->FindObjectOfType<T>(includeInactive) : nullptr;
}

}  // namespace engine
