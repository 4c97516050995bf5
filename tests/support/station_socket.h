#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace plctest {

// A station played by hand: a plain AF_PACKET socket on one end of a test
// veth pair, opened inside that end's namespace (a socket stays in the
// namespace it was created in).
class StationSocket {
public:
    using Bytes = std::vector<unsigned char>;

    StationSocket(const std::string& ns, const std::string& iface);
    ~StationSocket();
    StationSocket(const StationSocket&) = delete;
    StationSocket& operator=(const StationSocket&) = delete;

    // Sends one whole frame; throws when it does not go out whole.
    void Send(const Bytes& frame) const;
    // The next management frame (0x8912 or 0x88E1) that arrives within two
    // seconds, if any.
    std::optional<Bytes> Receive() const;
    // The same, waiting at most wait.
    std::optional<Bytes> ReceiveWithin(std::chrono::milliseconds wait) const;

private:
    int m_Fd = -1;
    int m_IfIndex = 0;
};

}  // namespace plctest
