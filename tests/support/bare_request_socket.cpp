/*
 * A raw AF_PACKET socket is bound to one interface for EtherType 0x8912, and the constructor
 * prebuilds the frame header once. RoundTrip reuses that header, sets a fresh message identifier,
 * appends the payload and waits through SendAndAwait for the matching confirmation.
 */
#include "support/bare_request_socket.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace plctest {

namespace {

constexpr unsigned short kEtherType = 0x8912;
// 6 + 6 address bytes, 2 for EtherType, 1 MMV, 2 MMTYPE, 2 fragment, 3 OUI and 1 identifier make
// 23, so the identifier sits at offset 22.
constexpr size_t kHeaderOctets = 23;  // addresses, EtherType, MMV, MMTYPE, fragment field, OUI, identifier
constexpr size_t kMinFrameOctets = 60;

// strtoul reads each group at offset 3*i and stops at the ':'. For text with fewer than six
// groups, the remaining bytes are left as they were.
void ParseMac(const std::string& text, unsigned char* mac) {
    for (size_t i = 0; i < 6 && 3 * i < text.size(); ++i)
        mac[i] = static_cast<unsigned char>(std::strtoul(text.c_str() + 3 * i, nullptr, 16));
}

}  // namespace

BareRequestSocket::BareRequestSocket(const std::string& interface, const std::string& hostMac,
                                     const std::string& station, unsigned short requestMmtype)
    : m_ConfirmationMmtype(static_cast<unsigned short>(requestMmtype + 1)), m_Frame(kHeaderOctets) {
    m_Socket = socket(AF_PACKET, SOCK_RAW, htons(kEtherType));
    if (m_Socket < 0) {
        std::perror("socket");
        std::exit(1);
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(kEtherType);
    address.sll_ifindex = static_cast<int>(if_nametoindex(interface.c_str()));
    if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("bind");
        std::exit(1);
    }
    ParseMac(station, m_Station);
    // The destination is the station and the source is the host.
    std::memcpy(m_Frame.data(), m_Station, 6);
    ParseMac(hostMac, m_Frame.data() + 6);
    // The EtherType is big-endian, followed by MMV 2, the MMTYPE low byte first, two zero fragment
    // bytes and the OUI bytes at offsets 19 to 21.
    const unsigned char header[] = {0x89, 0x12, 0x02, static_cast<unsigned char>(requestMmtype),
                                    static_cast<unsigned char>(requestMmtype >> 8), 0x00, 0x00, 0x00, 0x1F, 0x84};
    std::memcpy(m_Frame.data() + 12, header, sizeof header);
}

BareRequestSocket::~BareRequestSocket() {
    close(m_Socket);
}

bool BareRequestSocket::RoundTrip(const unsigned char* payload, size_t length) {
    // Shrinking back to the header drops the previous payload.
    m_Frame.resize(kHeaderOctets);
    // The identifier is an unsigned char, so after 255 it wraps to 0.
    m_Frame[kHeaderOctets - 1] = ++m_MessageId;
    if (length > 0)
        m_Frame.insert(m_Frame.end(), payload, payload + length);
    // Short frames are zero-padded to 60 bytes: a 10-byte payload gives 33 bytes, padded to 60.
    m_Frame.resize(std::max(m_Frame.size(), kMinFrameOctets), 0);
    return SendAndAwait(m_Frame, [this](const unsigned char* reply) {
        // Bytes 15 and 16 hold the MMTYPE low byte first, and byte 22 holds the identifier.
        return reply[15] == static_cast<unsigned char>(m_ConfirmationMmtype) &&
               reply[16] == static_cast<unsigned char>(m_ConfirmationMmtype >> 8) && reply[22] == m_MessageId;
    });
}

bool BareRequestSocket::ReplayRoundTrip(const std::vector<unsigned char>& frame) {
    return SendAndAwait(frame, [](const unsigned char*) { return true; });
}

bool BareRequestSocket::SendAndAwait(const std::vector<unsigned char>& frame,
                                     const std::function<bool(const unsigned char* reply)>& isAnswer) {
    // A partial send counts as failure.
    if (send(m_Socket, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size()))
        return false;
    unsigned char reply[1600];
    pollfd waiting{m_Socket, POLLIN, 0};
    // Each poll waits up to a second. Any arriving frame, even an ignored one, starts the second
    // again.
    while (poll(&waiting, 1, 1000) == 1) {
        const ssize_t got = recv(m_Socket, reply, sizeof reply, 0);
        // reply + 6 is the source address, so only frames from the station at least a header long
        // are offered to isAnswer.
        if (got >= static_cast<ssize_t>(kHeaderOctets) && std::memcmp(reply + 6, m_Station, 6) == 0 &&
            isAnswer(reply))
            return true;
    }
    return false;
}

}  // namespace plctest
