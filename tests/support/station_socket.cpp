/*
 * Implements the hand-played station. A raw packet socket is created inside a namespace, a send
 * writes whole Ethernet frames to the bound interface, and a receive waits for the next frame with
 * a management EtherType while discarding all other traffic. Receive is ReceiveWithin with a
 * two-second wait.
 */
#include "support/station_socket.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "support/test_network.h"

namespace plctest {

StationSocket::StationSocket(const std::string& ns, const std::string& iface) {
    // The guard is scoped to the constructor: the thread goes back when it returns, the socket
    // does not.
    ScopedNamespace inside(ns);
    m_Fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (m_Fd < 0)
        throw std::runtime_error("cannot open a packet socket");
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(if_nametoindex(iface.c_str()));
    // Kept for Send, which addresses each frame to this interface.
    m_IfIndex = address.sll_ifindex;
    if (bind(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(m_Fd);
        throw std::runtime_error("cannot bind the packet socket to " + iface);
    }
}

StationSocket::~StationSocket() {
    close(m_Fd);
}

void StationSocket::Send(const Bytes& frame) const {
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = m_IfIndex;
    address.sll_halen = 6;
    // With SOCK_RAW the frame already carries its Ethernet header, so it goes out with the
    // addresses written in it.
    const ssize_t sent =
        sendto(m_Fd, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent != static_cast<ssize_t>(frame.size()))
        throw std::runtime_error("cannot send a frame of " + std::to_string(frame.size()) + " bytes");
}

std::optional<StationSocket::Bytes> StationSocket::Receive() const {
    return ReceiveWithin(std::chrono::seconds(2));
}

std::optional<StationSocket::Bytes> StationSocket::ReceiveWithin(std::chrono::milliseconds wait) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // With a wait of zero the loop never runs and nullopt is returned.
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wanted{m_Fd, POLLIN, 0};
        // Rounded up so that a remainder under 1 ms polls for 1 ms instead of spinning with 0;
        // clamped to 50 ms so that each round rechecks the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (poll(&wanted, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 50))) <= 0)
            continue;
        Bytes frame(2048);
        const ssize_t length = recv(m_Fd, frame.data(), frame.size(), 0);
        // Anything shorter than a 14-byte Ethernet header has no EtherType to read; failed reads
        // (-1) land here too.
        if (length < 14)
            continue;
        frame.resize(static_cast<size_t>(length));
        // The EtherType is the big-endian 16-bit field at bytes 12 and 13; frames of other types
        // are dropped and the wait goes on until the deadline.
        const unsigned etherType = frame[12] << 8 | frame[13];
        if (etherType == 0x8912 || etherType == 0x88E1)
            return frame;
    }
    return std::nullopt;
}

}  // namespace plctest
