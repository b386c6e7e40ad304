/*
 * Keeps a behaviour's step flags and passes its lifecycle changes, routines and delayed calls to
 * the current engine, which owns the scheduling. Without a current engine the flags still change,
 * but requests do nothing and queries return false. Routines and delayed calls are registered
 * under this behaviour, so stopping by name leaves other behaviours' routines alone.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

// The engine holds raw pointers to this behaviour in its update, start and routine lists; they
// must go before the memory does.
Behaviour::~Behaviour() {
    if (Engine* engine = Engine::Current())
        engine->OnBehaviourDestroyed(this);
}

void Behaviour::OnAttached() {}

void Behaviour::SetEnabled(bool enabled) {
    if (Has(kEnabled) == enabled)
        return;
    // Set before the engine is told, because it reads the flag to choose between OnEnable and
    // OnDisable.
    SetFlag(kEnabled, enabled);
    if (Engine* engine = Engine::Current())
        engine->OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return Has(kEnabled) && gameObject()->activeInHierarchy();
}

void Behaviour::SetUpdating(bool updating) {
    if (Has(kUpdating) == updating)
        return;
    SetFlag(kUpdating, updating);
    // Only switching on needs the engine. When switched off, the behaviour stays listed until an
    // update pass finds it idle and sweeps it out.
    if (Engine* engine = Engine::Current(); engine && updating)
        engine->ScheduleUpdates(this);
}

// Clearing the flag makes the engine's kRunsUpdate test fail from now on, so a behaviour without
// an override costs a single call.
void Behaviour::Update() {
    SetFlag(kHasUpdate, false);
}

void Behaviour::LateUpdate() {
    SetFlag(kHasLateUpdate, false);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return StartRoutine("", std::move(routine));
}

RoutineHandle Behaviour::StartRoutine(std::string_view name, Routine routine) {
    Engine* engine = Engine::Current();
    if (!engine)
        return {};
    // Deactivation stops routines, so none may start on an inactive object; the caller gets an
    // empty handle. Invoke has no such check.
    if (!gameObject()->activeInHierarchy()) {
        Log::Error("Routine '" + std::string(name) + "' couldn't be started because the game object '" +
                   gameObject()->name() + "' is inactive!");
        return {};
    }
    return engine->routines().Start(this, name, std::move(routine));
}

RoutineHandle Behaviour::RestartRoutine(std::string_view name, Routine routine) {
    StopRoutine(name);
    return StartRoutine(name, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (Engine* engine = Engine::Current())
        engine->routines().Stop(handle);
}

void Behaviour::StopRoutine(std::string_view name) {
    if (Engine* engine = Engine::Current())
        engine->routines().StopByName(this, name);
}

void Behaviour::StopAllRoutines() {
    if (Engine* engine = Engine::Current())
        engine->routines().StopAll(this);
}

bool Behaviour::IsRoutineRunning(std::string_view name) const {
    Engine* engine = Engine::Current();
    return engine && engine->routines().RunningCount(this, name) > 0;
}

void Behaviour::Invoke(std::string_view name, float delaySeconds, std::function<void()> call) {
    if (Engine* engine = Engine::Current())
        engine->routines().Invoke(this, name, delaySeconds, std::move(call));
}

void Behaviour::CancelInvoke(std::string_view name) {
    if (Engine* engine = Engine::Current())
        engine->routines().CancelInvoke(this, name);
}

void Behaviour::CancelInvoke() {
    if (Engine* engine = Engine::Current())
        engine->routines().CancelAllInvokes(this);
}

bool Behaviour::IsInvoking(std::string_view name) const {
    Engine* engine = Engine::Current();
    return engine && engine->routines().IsInvoking(this, name);
}

}  // namespace engine
