/*
 * Waits on a counting semaphore with a deadline on the monotonic clock, polling first when recent
 * waits were short. wait() first tries to take the semaphore without blocking. If that fails, it
 * fixes the deadline and spins only while m_TypicalWaitNs is at most kSpinLimitNs, then blocks
 * until that same deadline. Each of its three ways out passes the elapsed time to RememberWait,
 * and that average decides whether the next wait polls. The platform_sem_* functions wrap POSIX
 * semaphore calls; create, signal and the untimed wait pass their result to check_error, while the
 * timed wait leaves it to the caller.
 */
#include "n2/timed_wait.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "n2/log.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// The time is split into whole seconds and the remaining nanoseconds. For example, 1500 ms from
// tv_nsec 700,000,000 adds 1 s and 500,000,000 ns, giving 1,200,000,000 ns, which the carry below
// turns into 1 s more and 200,000,000 ns. One carry is enough because both parts are below a
// second.
timespec DeadlineAfter(unsigned int ms) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= kNanosecondsPerSecond) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= kNanosecondsPerSecond;
    }
    return deadline;
}

}  // namespace

int platform_sem_create(void* sem, int value) {
    const int result = sem_init(static_cast<sem_t*>(sem), 0, static_cast<unsigned int>(value));
    check_error(result);
    return result;
}

int platform_sem_signal(void* sem) {
    const int result = sem_post(static_cast<sem_t*>(sem));
    check_error(result);
    return result;
}

// A signal interrupts sem_wait with EINTR, so the call is retried instead of being reported as a
// failure.
int platform_sem_wait(void* sem) {
    int result;
    do
        result = sem_wait(static_cast<sem_t*>(sem));
    while (result != 0 && errno == EINTR);
    check_error(result);
    return result;
}

// A time-out is an expected result here, so it does not go through check_error. Retrying on EINTR
// with the same absolute deadline means an interruption never lengthens the wait.
int platform_sem_timedwait(void* sem, void* deadline) {
    int result;
    do
        result = sem_clockwait(static_cast<sem_t*>(sem), CLOCK_MONOTONIC, static_cast<const timespec*>(deadline));
    while (result != 0 && errno == EINTR);
    return result;
}

void platform_sem_destroy(void* sem) {
    sem_destroy(static_cast<sem_t*>(sem));
}

TTimedWait::TTimedWait() {
    platform_sem_create(&m_Semaphore, 0);
}

TTimedWait::~TTimedWait() {
    platform_sem_destroy(&m_Semaphore);
}

bool TTimedWait::wait(unsigned int ms, const TPollWork& pollWork) {
    if (try_wait()) {
        RememberWait(0);
        return true;
    }
    // The time-out counts from here, polling included.
    timespec deadline = DeadlineAfter(ms);
    const int64_t start = MonotonicNs();
    // The spin window is the shorter of the spin limit and the whole time-out. ms = 1 gives
    // 1,000,000 ns, which is capped to 200,000; ms = 0 gives 0, and SpinUntil still polls once.
    const int64_t spinNs = std::min<int64_t>(kSpinLimitNs, static_cast<int64_t>(ms) * 1000000);
    // If spinning ends without the semaphore, the blocking wait below uses the deadline fixed
    // before the spin, so polling time counts against ms.
    if (m_TypicalWaitNs.load(std::memory_order_relaxed) <= kSpinLimitNs && SpinUntil(start + spinNs, pollWork)) {
        RememberWait(MonotonicNs() - start);
        return true;
    }
    const bool taken = platform_sem_timedwait(&m_Semaphore, &deadline) == 0;
    // Time-outs are recorded too, so a peer that never answers pushes the average above the limit
    // and later waits block at once.
    RememberWait(MonotonicNs() - start);
    if (taken)
        return true;
    PLCMGMT_TRACE("<TTimedWait::wait()> TIME_OUT");
    return false;
}

// The do-while polls at least once even when the deadline has already passed. When pollWork
// reports that it did some work, the yield is skipped and the semaphore is tested at once.
bool TTimedWait::SpinUntil(int64_t deadlineNs, const TPollWork& pollWork) {
    do {
        // Yielding lets the threads that will post us (capture, receive,
        // a local peer) run on this CPU without waiting for a time slice.
        if (!pollWork || !pollWork())
            sched_yield();
        if (try_wait())
            return true;
    } while (MonotonicNs() < deadlineNs);
    return false;
}

void TTimedWait::RememberWait(int64_t waitedNs) {
    // Each sample moves the average a quarter of the way. Starting at 200,000, a 5 ms wait is
    // capped to 400,000 and gives 250,000, so the next wait blocks. A following wait of 0 gives
    // 187,500, and polling resumes.
    const int64_t sample = std::min(waitedNs, kSpinLimitNs * 2);
    const int64_t typical = m_TypicalWaitNs.load(std::memory_order_relaxed);
    m_TypicalWaitNs.store(typical + (sample - typical) / 4, std::memory_order_relaxed);
}

bool TTimedWait::try_wait() {
    // Unlike a wait with a deadline already passed, this never arms a kernel
    // timer (whose slack alone is tens of microseconds).
    int result;
    // EINTR is retried so that a signal is not mistaken for a busy semaphore.
    do
        result = sem_trywait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void TTimedWait::wake_up() {
    platform_sem_signal(&m_Semaphore);
}
