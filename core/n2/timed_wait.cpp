#include "n2/timed_wait.h"

#include <cerrno>
#include <ctime>

#include "n2/log.h"

namespace {

constexpr long kNanosecondsPerSecond = 1000000000L;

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

int platform_sem_wait(void* sem) {
    int result;
    do
        result = sem_wait(static_cast<sem_t*>(sem));
    while (result != 0 && errno == EINTR);
    check_error(result);
    return result;
}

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

bool TTimedWait::wait(unsigned int ms) {
    timespec deadline = DeadlineAfter(ms);
    if (platform_sem_timedwait(&m_Semaphore, &deadline) == 0)
        return true;
    PLCMGMT_TRACE("<TTimedWait::wait()> TIME_OUT");
    return false;
}

void TTimedWait::wake_up() {
    platform_sem_signal(&m_Semaphore);
}
