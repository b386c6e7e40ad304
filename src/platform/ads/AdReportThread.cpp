/*
 * Runs posted tasks one after another on a worker thread, each no sooner than its delay, and
 * starts that thread at the first Post. Post and Run share the Queue under its mutex; Stop drops
 * what waits there and lets a running task finish. An Emscripten build without pthreads hands
 * tasks to the main thread's dispatcher instead and ignores the delay.
 */
#include "platform/ads/AdReportThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define BRIVO_AD_REPORTS_ON_MAIN_THREAD 1
#endif

namespace engine {

struct AdReportThread::Queue {
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point due;
        Task task;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> entries;
    Clock::time_point lastDue{};
    bool started = false;
    bool stopping = false;

    static void Run(const std::shared_ptr<Queue>& queue);
};

void AdReportThread::Queue::Run(const std::shared_ptr<Queue>& queue) {
    Queue& q = *queue;
    std::unique_lock lock(q.mutex);
    while (true) {
        q.wake.wait(lock, [&q] { return q.stopping || !q.entries.empty(); });
        if (q.stopping)
            return;
        const Clock::time_point due = q.entries.front().due;
        if (Clock::now() < due) {
            // A new entry is never due before the front one, so only stopping needs to cut this
            // wait short.
            q.wake.wait_until(lock, due, [&q] { return q.stopping; });
            continue;
        }
        Task task = std::move(q.entries.front().task);
        q.entries.pop_front();
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(std::string("[Ads] a report failed: ") + e.what());
        }
        // What the task holds (the ad it reports for) goes here, outside the lock.
        task = nullptr;
        lock.lock();
    }
}

AdReportThread::AdReportThread() : queue_(std::make_shared<Queue>()) {}

AdReportThread::~AdReportThread() {
    Stop();
    // Still joinable only when the destructor runs on the worker itself, which cannot join itself.
    // The worker's own share of the queue keeps that alive until Run returns.
    if (thread_.joinable())
        thread_.detach();
}

void AdReportThread::Post(Task task, double delaySeconds) {
    if (!task)
        return;
    Queue& q = *queue_;
#if defined(BRIVO_AD_REPORTS_ON_MAIN_THREAD)
    static_cast<void>(delaySeconds);
    {
        std::lock_guard lock(q.mutex);
        if (q.stopping)
            return;
    }
    MainThreadDispatcher::Instance().Enqueue(std::move(task));
#else
    const auto delay = std::chrono::duration_cast<Queue::Clock::duration>(
        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    {
        std::lock_guard lock(q.mutex);
        if (q.stopping)
            return;
        // Keeps due times in posting order: a task posted with 0.5 seconds right after one with 2
        // waits out the 2 as well.
        q.lastDue = std::max(q.lastDue, Queue::Clock::now() + delay);
        q.entries.push_back({q.lastDue, std::move(task)});
        if (!q.started) {
            q.started = true;
            thread_ = std::thread([queue = queue_] { Queue::Run(queue); });
            // Stored under the lock, which Run needs before its first task, so IsCurrent is right
            // inside that task.
            id_.store(thread_.get_id());
        }
    }
    q.wake.notify_one();
#endif
}

bool AdReportThread::IsCurrent() const {
    return std::this_thread::get_id() == id_.load();
}

void AdReportThread::Stop() {
    Queue& q = *queue_;
    std::deque<Queue::Entry> dropped;
    {
        std::lock_guard lock(q.mutex);
        q.stopping = true;
        dropped.swap(q.entries);
    }
    q.wake.notify_all();
    // Destroying the tasks may run code of what they hold, so it happens outside the lock.
    dropped.clear();
    if (thread_.joinable() && !IsCurrent())
        thread_.join();
}

}  // namespace engine
