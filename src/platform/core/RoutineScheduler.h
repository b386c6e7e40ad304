// Runs the timed routines and delayed calls of all behaviours. Owned by the Engine; behaviours reach it
// through their StartRoutine / Invoke methods.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

class Behaviour;

class RoutineScheduler {
  public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    static RoutineScheduler* Current();

    // The clock the waits are measured against; the engine sets it at the start of every frame.
    void SetNow(std::uint64_t frame, double gameTime, double realTime);

    RoutineHandle Start(Behaviour* owner, std::string_view name, Routine routine);
    void Stop(RoutineHandle handle);
    void StopByName(const Behaviour* owner, std::string_view name);
    void StopAll(const Behaviour* owner);
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount(const Behaviour* owner, std::string_view name) const;
    int RunningCount() const;
    // Resumes every routine whose wait has ended, in the order the routines were started.
    void ResumeDue();

    void Invoke(Behaviour* owner, std::string_view name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(const Behaviour* owner, std::string_view name);
    void CancelAllInvokes(const Behaviour* owner);
    bool IsInvoking(const Behaviour* owner, std::string_view name) const;
    // Runs delayed calls whose game-time delay has passed, earliest first.
    void RunDueInvokes();

    // Used by the awaiters.
    void SuspendForFrame(int slot, std::coroutine_handle<> leaf);
    void SuspendForGameTime(int slot, std::coroutine_handle<> leaf, float seconds);
    void SuspendForRealTime(int slot, std::coroutine_handle<> leaf, float seconds);
    void SetLeaf(int slot, std::coroutine_handle<> leaf);
    void MarkFinished(int slot);

  private:
    static constexpr std::size_t kNameLength = 48;
    // Room made at the start for the routines and delayed calls that run at once.
    static constexpr std::size_t kRoom = 512;
    static constexpr std::size_t kInvokeRoom = 64;
    enum class Wait { None, Frame, GameTime, RealTime };
    struct Slot {
        std::coroutine_handle<Routine::promise_type> top;
        std::coroutine_handle<> leaf;
        Behaviour* owner = nullptr;
        char name[kNameLength] = {};
        Wait wait = Wait::None;
        double wakeTime = 0;
        std::uint64_t suspendFrame = 0;
        std::uint32_t generation = 1;
        std::uint64_t order = 0;
        bool inUse = false;
        bool running = false;
        bool cancelled = false;
        bool finished = false;
    };
    struct PendingInvoke {
        Behaviour* owner;
        char name[kNameLength];
        double dueTime;
        std::uint64_t scheduledFrame;
        std::uint64_t order;
        std::function<void()> call;
    };

    void Resume(int slot);
    void Release(int slot);
    bool Due(const Slot& s) const;
    static void CopyName(char (&dst)[kNameLength], std::string_view name);

    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::vector<int> active_;  // slots in start order
    std::vector<int> resumeScratch_;
    std::vector<PendingInvoke> invokes_;
    std::vector<PendingInvoke> invokeScratch_;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t frame_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    RoutineScheduler* previous_ = nullptr;
};

}  // namespace engine
