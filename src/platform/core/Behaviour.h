// A component with a lifecycle, driven by the engine:
//   Awake      once, when its object is first active in the hierarchy (also when the behaviour is disabled)
//   OnEnable   each time it becomes enabled on an active object      OnDisable  the reverse
//   Start      once, before its first Update
//   Update, LateUpdate   every frame while enabled on an active object (and while its update is on, see
//                        SetUpdating); a behaviour that does not override them is not called at all
//   OnDestroy  when destroyed, if Awake ran
// Routines stop when the object is deactivated or destroyed, not when the behaviour is disabled; delayed
// calls are cancelled only on destroy.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    Behaviour* asBehaviour() final { return this; }
    bool enabled() const { return Has(kEnabled); }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Turns the per-frame steps (Update and LateUpdate) off and on. A behaviour whose work comes and goes
    // turns them off while it has none, and the engine then does not call it each frame; on again, it runs
    // from the frame's next step on, in its usual place.
    void SetUpdating(bool updating);
    bool updating() const { return Has(kUpdating); }

    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view name, Routine routine);
    // Stops every routine of this behaviour started under `name`, then starts the new one.
    RoutineHandle RestartRoutine(std::string_view name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // Calls `call` after `delaySeconds` of game time.
    void Invoke(std::string_view name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults are reached only by behaviours without a step of their own: they tell the engine to stop
    // calling them. An override never calls them.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}

  protected:
    Behaviour() = default;

  private:
    friend class Engine;
    void OnAttached() override;

    // What decides whether a per-frame step runs, besides the object's activity, is kept in one byte, so that
    // the engine decides with one test per behaviour and step.
    static constexpr std::uint8_t kEnabled = 1;
    static constexpr std::uint8_t kStarted = 2;
    static constexpr std::uint8_t kUpdating = 4;
    static constexpr std::uint8_t kHasUpdate = 8;       // cleared when the Update of Behaviour is reached
    static constexpr std::uint8_t kHasLateUpdate = 16;  // likewise for LateUpdate
    static constexpr std::uint8_t kRunsUpdate = kEnabled | kStarted | kUpdating | kHasUpdate;
    static constexpr std::uint8_t kRunsLateUpdate = kEnabled | kStarted | kUpdating | kHasLateUpdate;

    bool Has(std::uint8_t flags) const { return (stepFlags_ & flags) == flags; }
    void SetFlag(std::uint8_t flag, bool on) {
        stepFlags_ = static_cast<std::uint8_t>(on ? stepFlags_ | flag : stepFlags_ & ~flag);
    }

    std::uint8_t stepFlags_ = kEnabled | kUpdating | kHasUpdate | kHasLateUpdate;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool pendingStart_ = false;
    bool deferred_ = false;  // attached inside a construction scope, awaiting its Awake
    bool inUpdateList_ = false;
    bool inLateUpdateList_ = false;
    std::uint64_t order_ = 0;  // creation order, the order of the per-frame steps
};

}  // namespace engine
