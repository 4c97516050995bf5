#include "raw_socket.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace plcsim {

namespace {

constexpr int kSendWaitMs = 100;

std::string SystemError(const std::string& call) {
    return call + " failed: " + std::strerror(errno);
}

}  // namespace

TRawSocket::~TRawSocket() {
    if (m_Socket >= 0)
        close(m_Socket);
}

bool TRawSocket::Open(const std::string& interfaceName, std::string& error) {
    const unsigned index = if_nametoindex(interfaceName.c_str());
    if (index == 0) {
        error = "no network interface named \"" + interfaceName + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    // Protocol 0 receives nothing until bind names the protocol and the
    // interface, so no frame of another interface slips in meanwhile.
    m_Socket = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Socket < 0) {
        error = SystemError("socket(AF_PACKET)");
        return false;
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(index);
    if (bind(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = SystemError("bind to " + interfaceName);
        return false;
    }
    // The adapters' addresses are not the interface's own: receive everything.
    packet_mreq membership{};
    membership.mr_ifindex = static_cast<int>(index);
    membership.mr_type = PACKET_MR_PROMISC;
    if (setsockopt(m_Socket, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &membership, sizeof membership) != 0) {
        error = SystemError("setsockopt(PACKET_ADD_MEMBERSHIP) on " + interfaceName);
        return false;
    }
    int ignoreOutgoing = 1;
    // Older kernels lack the option; Receive skips outgoing copies anyway.
    setsockopt(m_Socket, SOL_PACKET, PACKET_IGNORE_OUTGOING, &ignoreOutgoing, sizeof ignoreOutgoing);
    return true;
}

long TRawSocket::Receive(uint8_t* buffer, size_t capacity, std::string& error) {
    for (;;) {
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            recvfrom(m_Socket, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            if (errno == EINTR)
                continue;
            error = SystemError("recvfrom");
            return -1;
        }
        if (from.sll_pkttype == PACKET_OUTGOING)
            continue;
        // MSG_TRUNC reports the real length; a frame larger than the buffer is
        // cut to what was stored.
        return static_cast<long>(std::min<size_t>(static_cast<size_t>(n), capacity));
    }
}

bool TRawSocket::Send(const uint8_t* frame, size_t n, std::string& error) {
    for (;;) {
        if (send(m_Socket, frame, n, 0) == static_cast<ssize_t>(n))
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The interface queue is full (a burst of indications): wait for room.
            pollfd writable{m_Socket, POLLOUT, 0};
            if (poll(&writable, 1, kSendWaitMs) > 0)
                continue;
        }
        error = SystemError("send");
        return false;
    }
}

}  // namespace plcsim
