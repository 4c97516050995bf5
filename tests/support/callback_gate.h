#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plctest {

// Holds a subscriber callback inside until the test releases it, as a
// callback blocked on a full pipe would stay. Callbacks are plain functions,
// so gates are globals of the test.
struct CallbackGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool isInside = false;
    bool isReleased = false;

    // Called by the callback: returns once the test has released it.
    void HoldInside() {
        std::unique_lock<std::mutex> lock(mutex);
        isInside = true;
        changed.notify_all();
        changed.wait(lock, [this] { return isReleased; });
    }
    // False when no callback came inside within five seconds.
    bool WaitUntilInside() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return isInside; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        isReleased = true;
        changed.notify_all();
    }
};

}  // namespace plctest
