/*
 * Collects tasks from any thread in one vector under a lock and runs them from a second one
 * without it, so a task may itself enqueue or log.
 */
#include "platform/core/MainThreadDispatcher.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace engine {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    static MainThreadDispatcher dispatcher;
    return dispatcher;
}

void MainThreadDispatcher::Enqueue(Task task) {
    if (!task)
        return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(task));
    hasPending_.store(true, std::memory_order_release);
}

void MainThreadDispatcher::Drain() {
    // A nested drain must stop here, because the swap would change running_ while the outer loop
    // walks it.
    if (draining_ || !hasPending_.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard lock(mutex_);
        running_.swap(pending_);
        // Cleared under the same lock as the swap, so a later Enqueue sets it again.
        hasPending_.store(false, std::memory_order_relaxed);
    }
    draining_ = true;
    for (Task& task : running_) {
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("[MainThreadDispatcher] task failed: ") + e.what());
        } catch (...) {
            Log::Error("[MainThreadDispatcher] task failed with an unknown exception");
        }
    }
    running_.clear();
    draining_ = false;
}

}  // namespace engine
