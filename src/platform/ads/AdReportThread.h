// The thread on which one stand-in ad network delivers its reports, as a real ad SDK does: tasks run one at a
// time in the order they were posted, each no earlier than its delay after it was posted (and so never
// before a task posted ahead of it: a late report holds back the ones behind it, as one network's callbacks
// stay in order). Stop drops what has not run yet and joins the thread. A build without threads (the browser)
// runs the tasks on the main thread through the dispatcher, without their delays.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace engine {

class AdReportThread {
  public:
    using Task = std::function<void()>;

    AdReportThread();
    // Stops.
    ~AdReportThread();
    AdReportThread(const AdReportThread&) = delete;
    AdReportThread& operator=(const AdReportThread&) = delete;

    // Any thread; dropped once stopped.
    void Post(Task task, double delaySeconds = 0);
    // Any thread; from the thread itself it does not wait for the thread to end.
    void Stop();
    // Whether the caller runs on this thread.
    bool IsCurrent() const;

  private:
    // Shared with the thread, which may outlive this object when its own last task let go of it.
    struct Queue;

    std::shared_ptr<Queue> queue_;
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
};

}  // namespace engine
