/*
 * Collects every indication the library's channel-monitor subscribers deliver into one
 * process-wide recorder, guarded by its mutex because the callbacks may run on threads other than
 * the test's. OnPlain and OnRich reach it through Instance(). A test calls Clear() before
 * provoking indications and WaitFor() before it checks the vectors.
 */
#include "support/monitor_recorder.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace plctest {

MonitorRecorder& MonitorRecorder::Instance() {
    // A function-local static is built once, on first use, and its initialization is thread-safe
    // since C++11.
    static MonitorRecorder recorder;
    return recorder;
}

void MonitorRecorder::OnPlain(unsigned char* data, unsigned short length) {
    MonitorRecorder& recorder = Instance();
    std::lock_guard<std::mutex> hold(recorder.lock);
    recorder.plain.emplace_back(data, data + length);
}

void MonitorRecorder::OnRich(unsigned char* data, unsigned short length, unsigned char* source) {
    MonitorRecorder& recorder = Instance();
    std::lock_guard<std::mutex> hold(recorder.lock);
    recorder.rich.emplace_back(data, data + length);
    // Copies exactly six bytes of the sender's address, so source must point at least that far;
    // sources stays index-aligned with rich.
    recorder.sources.emplace_back(source, source + 6);
}

void MonitorRecorder::WaitFor(size_t count) {
    for (int waited = 0; waited < 300; ++waited) {
        {
            std::lock_guard<std::mutex> hold(lock);
            // Both kinds must have reached count: with 2 plain and 5 rich indications, WaitFor(3)
            // keeps waiting. After 300 rounds of 10 ms it returns silently, so the caller checks
            // the sizes itself.
            if (std::min(plain.size(), rich.size()) >= count)
                return;
        }
        // The lock is released before sleeping so the callbacks can append meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void MonitorRecorder::Clear() {
    std::lock_guard<std::mutex> hold(lock);
    plain.clear();
    rich.clear();
    sources.clear();
}

}  // namespace plctest
