#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plctest {

// What the channel-monitor subscribers saw. The library calls plain function
// pointers, so one recorder per process receives from both kinds of
// subscriber: OnPlain (data) and OnRich (data and the sender's address).
struct MonitorRecorder {
    using Bytes = std::vector<uint8_t>;

    static MonitorRecorder& Instance();
    static void OnPlain(unsigned char* data, unsigned short length);
    static void OnRich(unsigned char* data, unsigned short length, unsigned char* source);

    // Waits up to three seconds until each kind of subscriber saw count
    // indications.
    void WaitFor(size_t count);
    void Clear();

    std::mutex lock;
    std::vector<Bytes> plain;
    std::vector<Bytes> rich;
    std::vector<Bytes> sources;
};

}  // namespace plctest
