// Timed routines: C++20 coroutines that a Behaviour starts and that resume on the main thread after a wait.
//
//   Routine Blink() {
//       co_await WaitForSecondsRealtime(0.5f);   // real time, ignores the time scale
//       co_await WaitForSeconds(1.0f);           // game time
//       co_await NextFrame();
//       co_await Fade();                         // runs Fade to its end, then continues here
//   }
//   StartRoutine("Blink", Blink());
//
// A routine runs synchronously until its first wait when started. Waits never end in the frame they began.
// Coroutine frames come from a size-class free list, so starting routines in steady play does not allocate.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace engine {

class Behaviour;
class RoutineScheduler;

class Routine {
  public:
    struct promise_type {
        int slot = -1;
        std::coroutine_handle<> parent;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

  private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }
    std::coroutine_handle<promise_type> handle_;
};

// Identifies a started routine; reads as not running once it has ended or was stopped.
struct RoutineHandle {
    int slot = -1;
    std::uint32_t generation = 0;
    bool valid() const { return slot >= 0; }
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
