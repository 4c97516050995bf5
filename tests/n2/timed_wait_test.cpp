#include "n2/timed_wait.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(TimedWaitTest, CountsWakeUpsAndTimesOutWithoutOne) {
    TTimedWait signal;
    const auto start = Clock::now();
    EXPECT_FALSE(signal.wait(20));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
    signal.wake_up();
    signal.wake_up();
    EXPECT_TRUE(signal.wait(0));
    EXPECT_TRUE(signal.try_wait());
    EXPECT_FALSE(signal.wait(0));
    EXPECT_FALSE(signal.try_wait());
}

// Wake-ups that come while the waiter still polls, just after it gave up
// polling, and long after it blocked; the first rounds run before the waiter
// has learnt that wake-ups come quickly.
TEST(TimedWaitTest, WakesAWaiterOnAnotherThreadWhetherPollingOrBlocked) {
    TTimedWait signal;
    for (const int delayUs : {0, 0, 0, 0, 0, 50, 150, 250, 1000, 30000, 0, 50}) {
        std::thread waker([&signal, delayUs] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            signal.wake_up();
        });
        EXPECT_TRUE(signal.wait(5000)) << "woken after " << delayUs << " us";
        waker.join();
    }
    EXPECT_FALSE(signal.try_wait());
}

// A new waiter polls, and a polling waiter runs the work it is given before
// it looks at the semaphore (here the work is what posts it).
TEST(TimedWaitTest, APollingWaiterDoesTheWorkThatPostsIt) {
    TTimedWait signal;
    int calls = 0;
    const auto work = [&] {
        ++calls;
        signal.wake_up();
        return true;
    };
    EXPECT_TRUE(signal.wait(5000, work));
    EXPECT_EQ(calls, 1);
    signal.wake_up();
    EXPECT_TRUE(signal.wait(5000, work));  // free already: no work
    EXPECT_EQ(calls, 1);
}

double ThreadCpuMilliseconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

// Polling is bounded: a waiter that has learnt to poll keeps its time-outs,
// and a long wait sleeps instead of spending the CPU for all of it.
TEST(TimedWaitTest, PollingKeepsTimeOutsAndStopsEarly) {
    TTimedWait signal;
    for (int i = 0; i < 8; ++i) {  // let it learn to poll
        signal.wake_up();
        EXPECT_TRUE(signal.wait(10));
    }
    auto start = Clock::now();
    EXPECT_FALSE(signal.wait(1));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1));

    signal.wake_up();
    EXPECT_TRUE(signal.wait(10));
    const double cpuBefore = ThreadCpuMilliseconds();
    start = Clock::now();
    EXPECT_FALSE(signal.wait(200));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_LT(ThreadCpuMilliseconds() - cpuBefore, 50.0);
}

}  // namespace
