// Runs work on the main thread that other threads hand over (ad network reports, finished web requests).
// Enqueue is safe from any thread; Drain runs on the main thread once a frame, after LateUpdate.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
  public:
    using Task = std::function<void()>;

    // The queue the frame loop drains.
    static MainThreadDispatcher& Instance();

    // Any thread. Tasks run in the order they were queued.
    void Enqueue(Task task);

    // Main thread. Runs every task queued before the call began, in order; tasks queued meanwhile (by those
    // tasks or by other threads) wait for the next drain. A task that throws is logged and the rest still
    // run. A drain called from inside a task does nothing.
    void Drain();

  private:
    std::mutex mutex_;
    std::vector<Task> pending_;
    // Swapped with pending_ on each drain, so both buffers keep their capacity and a steady frame allocates
    // nothing.
    std::vector<Task> running_;
    // Lets an empty drain return without taking the lock.
    std::atomic<bool> hasPending_{false};
    bool draining_ = false;
};

}  // namespace engine
