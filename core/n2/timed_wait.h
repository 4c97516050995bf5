#pragma once

#include <semaphore.h>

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
class PLCMGMT_API TTimedWait : private Uncopyable {
public:
    TTimedWait();
    ~TTimedWait();

    // True when the semaphore was taken before ms milliseconds passed.
    bool wait(unsigned int ms);
    void wake_up();

private:
    sem_t m_Semaphore;
};
