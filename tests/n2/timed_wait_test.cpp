#include "n2/timed_wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(TimedWaitTest, CountsWakeUpsAndTimesOutWithoutOne) {
    TTimedWait signal;
    EXPECT_FALSE(signal.wait(20));
    signal.wake_up();
    signal.wake_up();
    EXPECT_TRUE(signal.wait(0));
    EXPECT_TRUE(signal.wait(0));
    EXPECT_FALSE(signal.wait(0));
}

TEST(TimedWaitTest, WakesAWaiterOnAnotherThread) {
    TTimedWait signal;
    std::thread waker([&signal] { signal.wake_up(); });
    EXPECT_TRUE(signal.wait(5000));
    waker.join();
}

}  // namespace
