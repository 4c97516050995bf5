#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/station_socket.h"

namespace plctest {

// A station played by hand that sends the same frames again and again, on a
// thread of its own, from construction until destruction: a rogue that
// floods the segment while the code under test runs. Between its sends it
// keeps every management frame that reaches it, so that a test can tell
// whether anything was sent its way. A send that fails ends the flood early;
// the test then sees fewer frames, never a crash.
class FrameRepeater {
public:
    FrameRepeater(const std::string& ns, const std::string& iface, std::vector<StationSocket::Bytes> frames,
                  std::chrono::milliseconds interval);
    ~FrameRepeater();
    FrameRepeater(const FrameRepeater&) = delete;
    FrameRepeater& operator=(const FrameRepeater&) = delete;

    // The frames received so far (not its own).
    std::vector<StationSocket::Bytes> Received() const;

private:
    void SendUntilStopped();

    StationSocket m_Socket;
    std::vector<StationSocket::Bytes> m_Frames;
    std::chrono::milliseconds m_Interval;
    std::atomic<bool> m_IsStopping{false};
    mutable std::mutex m_ReceivedMutex;
    std::vector<StationSocket::Bytes> m_Received;
    std::thread m_Thread;
};

}  // namespace plctest
