/*
 * Checks the queue that carries tasks from other threads to the one calling Drain. The tests
 * enqueue lambdas that append to a string or vector, drain, and compare what ran and in which
 * order. A task that throws shows up as an error line in the log and not as an exception from
 * Drain, so the fixture collects those lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"

namespace engine {
namespace {

class MainThreadDispatcherTest : public testing::Test {
  protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        listener_ = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error)
                errors.emplace_back(text);
        });
    }
    // The listener writes to errors through this, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override {
        Log::RemoveListener(listener_);
        Log::SetStderrEnabled(true);
    }

    MainThreadDispatcher dispatcher;
    std::vector<std::string> errors;

  private:
    int listener_ = 0;
};

TEST_F(MainThreadDispatcherTest, TasksFromManyThreadsRunOnTheDrainingThreadInTheirOrder) {
    constexpr int kProducers = 4, kTasksEach = 2000;
    // Touched only by tasks, which run on this thread; TSan would report any task run elsewhere.
    std::vector<std::vector<int>> received(kProducers);
    const auto drainingThread = std::this_thread::get_id();
    std::atomic<int> wrongThread{0};
    std::atomic<int> producersDone{0};

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kTasksEach; ++i) {
                // p and i are copied because the task may run after the loops have moved on.
                dispatcher.Enqueue([&, p, i] {
                    if (std::this_thread::get_id() != drainingThread)
                        ++wrongThread;
                    received[p].push_back(i);
                });
            }
            ++producersDone;
        });
    }
    // Draining while the producers are still adding makes Enqueue and Drain overlap.
    while (producersDone.load() < kProducers)
        dispatcher.Drain();
    for (std::thread& t : producers)
        t.join();
    // The last tasks may be queued after the loop's final Drain and before its check of
    // producersDone; this call picks them up.
    dispatcher.Drain();

    EXPECT_EQ(wrongThread.load(), 0);
    EXPECT_TRUE(errors.empty());
    for (int p = 0; p < kProducers; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(received[p].size(), static_cast<std::size_t>(kTasksEach));
        // Order is promised per producer only; how the producers interleave is left open.
        for (int i = 0; i < kTasksEach; ++i)
            ASSERT_EQ(received[p][i], i);
    }
}

TEST_F(MainThreadDispatcherTest, TasksQueuedDuringADrainWaitForTheNextOne) {
    std::string order;
    dispatcher.Enqueue([&] {
        order += 'a';
        // Queued by the first task while b is still waiting, yet c runs only in the second drain.
        // The third finds nothing to do.
        dispatcher.Enqueue([&] { order += 'c'; });
    });
    dispatcher.Enqueue([&] { order += 'b'; });

    dispatcher.Drain();
    EXPECT_EQ(order, "ab");
    dispatcher.Drain();
    EXPECT_EQ(order, "abc");
    dispatcher.Drain();
    EXPECT_EQ(order, "abc");
}

TEST_F(MainThreadDispatcherTest, DrainInsideATaskDoesNothing) {
    std::string order;
    dispatcher.Enqueue([&] {
        order += 'a';
        // The nested call has to return so that this task can finish; the outer drain then runs b,
        // once.
        dispatcher.Drain();
    });
    dispatcher.Enqueue([&] { order += 'b'; });
    dispatcher.Drain();
    EXPECT_EQ(order, "ab");
}

TEST_F(MainThreadDispatcherTest, ThrowingTaskIsLoggedAndTheRestStillRun) {
    std::string order;
    dispatcher.Enqueue([&] { order += 'a'; });
    dispatcher.Enqueue([] { throw std::runtime_error("boom"); });
    // An int is not a std::exception and has no message, so only the count of two errors covers
    // it.
    dispatcher.Enqueue([] { throw 42; });
    dispatcher.Enqueue([&] { order += 'b'; });
    dispatcher.Drain();

    EXPECT_EQ(order, "ab");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(MainThreadDispatcherTest, EmptyTasksAreIgnored) {
    std::string order;
    dispatcher.Enqueue({});
    dispatcher.Enqueue([&] { order += 'a'; });
    dispatcher.Drain();
    EXPECT_EQ(order, "a");
    // An empty task that was called and threw would have left an error line here.
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace engine
