/*
 * Checks the bookkeeping that lets one storage copy run at a time. Request returns true when the
 * caller must start a copy now, and Finished returns true when it must start another at once.
 * Commits made during a copy are merged into one follow-up.
 */
#include "platform/web/FlushQueue.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FlushQueueTest, ACommitDuringACopyGetsOneMoreCopyAfterIt) {
    FlushQueue queue;
    EXPECT_FALSE(queue.behind());
    EXPECT_TRUE(queue.Request()) << "nothing runs: copy now";
    EXPECT_TRUE(queue.running());
    EXPECT_TRUE(queue.behind());
    EXPECT_FALSE(queue.Request()) << "one runs: wait for it";
    EXPECT_FALSE(queue.Request());
    EXPECT_FALSE(queue.Request());
    // The running copy may have missed the later commits, so even its success leaves the storage
    // behind.
    EXPECT_TRUE(queue.Finished(true)) << "the commits since it began need one more copy";
    EXPECT_TRUE(queue.behind());
    EXPECT_FALSE(queue.Finished(true)) << "three commits, one more copy";
    EXPECT_FALSE(queue.running());
    EXPECT_FALSE(queue.behind());
    EXPECT_EQ(queue.started(), 2);
    EXPECT_EQ(queue.failed(), 0);
}

TEST(FlushQueueTest, AFailedCopyLeavesTheStorageBehindUntilOneSucceeds) {
    FlushQueue queue;
    ASSERT_TRUE(queue.Request());
    // With no commit waiting, a failure does not retry by itself; the next Request does.
    EXPECT_FALSE(queue.Finished(false));
    EXPECT_TRUE(queue.behind()) << "the commit has not reached the storage";
    EXPECT_FALSE(queue.running());
    EXPECT_EQ(queue.failed(), 1);
    ASSERT_TRUE(queue.Request()) << "the next save copies again";
    EXPECT_FALSE(queue.Finished(true));
    EXPECT_FALSE(queue.behind());
}

TEST(FlushQueueTest, AFailedCopyWithACommitWaitingTriesAgainAtOnce) {
    FlushQueue queue;
    ASSERT_TRUE(queue.Request());
    EXPECT_FALSE(queue.Request());
    // Here the waiting commit asks for a second copy anyway, and its success also covers the one
    // that failed.
    EXPECT_TRUE(queue.Finished(false));
    EXPECT_TRUE(queue.behind());
    EXPECT_FALSE(queue.Finished(true));
    EXPECT_FALSE(queue.behind());
    EXPECT_EQ(queue.started(), 2);
}

TEST(FlushQueueTest, AnEndWithoutACopyRunningChangesNothing) {
    FlushQueue queue;
    EXPECT_FALSE(queue.Finished(false));
    EXPECT_EQ(queue.failed(), 0);
    EXPECT_FALSE(queue.behind());
}

}  // namespace
}  // namespace engine
