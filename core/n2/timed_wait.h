#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "n2/export.h"
#include "n2/uncopyable.h"

// Thin wrappers over POSIX semaphores; a failing create, post or wait is a
// fatal error. The timed wait returns its result to the caller.
int platform_sem_create(void* sem, int value);
int platform_sem_signal(void* sem);
int platform_sem_wait(void* sem);
// deadline: a timespec on CLOCK_MONOTONIC. Returns 0 when the semaphore was
// taken, -1 with errno set otherwise (ETIMEDOUT at the deadline).
int platform_sem_timedwait(void* sem, void* deadline);
void platform_sem_destroy(void* sem);

// Counting semaphore (initial count 0) with a time-limited wait. The deadline
// runs on the monotonic clock, so a change of the wall clock neither stretches
// nor cuts a wait.
//
// A thread that blocks takes tens of microseconds to run again once woken
// (far more when its CPU had gone idle in a virtual machine), longer than a
// whole exchange with a local or simulated adapter. So while recent waits
// ended within kSpinLimitNs, a wait first polls the semaphore for up to that
// long, yielding the CPU between polls, and blocks only then. Waits for a
// slow peer (milliseconds) soon raise the average above the limit and block
// at once, spending no CPU. Meant for one waiting thread at a time.
class PLCMGMT_API TTimedWait : private Uncopyable {
public:
    // Work a polling waiter can do itself instead of waiting for another
    // thread to do it; true when it did some (it may have posted us).
    using TPollWork = std::function<bool()>;

    TTimedWait();
    ~TTimedWait();

    // True when the semaphore was taken before ms milliseconds passed.
    // While the wait polls, pollWork (if any) runs before each poll, and the
    // CPU is yielded only when it found nothing to do.
    bool wait(unsigned int ms, const TPollWork& pollWork = nullptr);
    // Takes the semaphore only if it is free right now; never sleeps.
    bool try_wait();
    void wake_up();

    static constexpr int64_t kSpinLimitNs = 200'000;

private:
    bool SpinUntil(int64_t deadlineNs, const TPollWork& pollWork);
    void RememberWait(int64_t waitedNs);

    sem_t m_Semaphore;
    // Moving average of how long recent waits took, capped a little above
    // the spin limit so that one long idle period is forgotten quickly. It
    // starts at the limit: the first wait polls, and one slow answer is
    // enough to stop that.
    std::atomic<int64_t> m_TypicalWaitNs{kSpinLimitNs};
};
