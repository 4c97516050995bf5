/*
 * Starts a thread that sends every frame in m_Frames once per interval and collects, under
 * m_ReceivedMutex, the frames received between rounds. Received returns a copy of that list. The
 * destructor stops the thread.
 */
#include "support/frame_repeater.h"

#include <optional>
#include <stdexcept>

namespace plctest {

FrameRepeater::FrameRepeater(const std::string& ns, const std::string& iface,
                             std::vector<StationSocket::Bytes> frames, std::chrono::milliseconds interval)
    : m_Socket(ns, iface), m_Frames(std::move(frames)), m_Interval(interval) {
    // The thread starts only after the socket and frames are initialised, since it uses them at
    // once.
    m_Thread = std::thread([this] { SendUntilStopped(); });
}

FrameRepeater::~FrameRepeater() {
    // The flag is checked only between rounds, so the destructor may wait up to one interval for
    // the join.
    m_IsStopping = true;
    m_Thread.join();
}

std::vector<StationSocket::Bytes> FrameRepeater::Received() const {
    std::lock_guard<std::mutex> lock(m_ReceivedMutex);
    return m_Received;
}

void FrameRepeater::SendUntilStopped() {
    try {
        while (!m_IsStopping) {
            for (const StationSocket::Bytes& frame : m_Frames)
                m_Socket.Send(frame);
            const auto nextSend = std::chrono::steady_clock::now() + m_Interval;
            for (auto now = std::chrono::steady_clock::now(); now < nextSend; now = std::chrono::steady_clock::now()) {
                std::optional<StationSocket::Bytes> frame =
                    m_Socket.ReceiveWithin(std::chrono::ceil<std::chrono::milliseconds>(nextSend - now));
                if (frame) {
                    std::lock_guard<std::mutex> lock(m_ReceivedMutex);
                    m_Received.push_back(std::move(*frame));
                }
            }
        }
    } catch (const std::runtime_error&) {
        // The flood ends; the test sees fewer frames.
    }
}

}  // namespace plctest
