#pragma once

// The pieces of discovery below the C interface, for its tests.

#include <sys/time.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "c_records.h"
#include "n2/mac_address.h"
#include "n2/message_types.h"
#include "plcmgmt/discovery.h"

class SniffSession;
struct pcap_pkthdr;

// Captured frames longer than an Ethernet frame with a VLAN tag (without
// FCS) are not replies.
inline constexpr uint32_t kMaxDiscoveryReplyOctets = 1518;
// One discovery lists at most this many devices. A segment carries far
// fewer adapters (a whole power-line network holds at most 254 stations);
// more distinct senders come from a flood of made-up addresses, and keeping
// them all would cost memory here and time in every caller that goes on to
// address each listed device.
inline constexpr size_t kMaxDiscoveredNodes = 256;

// Our own discovery, as its answers must show it: a reply is sent to the
// host adapter's address, and it cannot be captured before the first
// request left.
struct TOurDiscoveryRequest {
    std::array<uint8_t, kMacOctets> hostMac{};
    timeval sentAt{};  // wall clock, the clock of capture timestamps
};

// True when the captured frame is addressed to request.hostMac and its
// capture time is not before request.sentAt. A frame sent to broadcast or to
// another host, or one that was waiting in the capture before we asked,
// answers no request of ours, whatever it says. Reads nothing beyond the
// captured length; false for null arguments.
bool IsAnswerToOurRequest(const pcap_pkthdr* header, const unsigned char* frame,
                          const TOurDiscoveryRequest& request);

// The node decoded from a captured frame: the frame must hold 1 to 1518
// bytes and carry the management EtherType 0x8912; null otherwise, or when
// plcmgmt_extractdiscoveredinfo refuses it.
ts_corvo_node* packet_handler(const pcap_pkthdr* header, const unsigned char* frame);

// Frees a node's text and the node; null is allowed.
void free_pnode(ts_corvo_node* node);

// The key under which a device is remembered during one discovery: its six
// address bytes as a little-endian 48-bit number (byte 0 in bits 0-7).
uint64_t Pack_MacAdd(const unsigned char* mac);

// Puts the host address (macText, converted with ETHER_ATON) into bytes 6-11
// of the 60-byte request in buffer and sends it through session as it is.
// Nothing happens for an empty or null text; a failed send is traced, not
// reported.
void send_broadcast(SniffSession& session, const char* macText, unsigned char* buffer);

struct TNodeFreer {
    void operator()(ts_corvo_node* node) const { free_pnode(node); }
};
using TNodeOwner = std::unique_ptr<ts_corvo_node, TNodeFreer>;

inline void FreeDiscoveredNodes(ts_corvo_node* list) {
    plcmgmt_freediscoveryinfo(list);
}

// The nodes of one discovery call, in the order their devices first
// answered, each device once. Frees what it holds unless released.
class TDiscoveredNodes {
public:
    TDiscoveredNodes() = default;
    TDiscoveredNodes(const TDiscoveredNodes&) = delete;
    TDiscoveredNodes& operator=(const TDiscoveredNodes&) = delete;

    // Takes node (null is allowed). A device not listed yet is appended and
    // true returned; a further answer of a listed device is freed, so that
    // the node of its first answer stays as it was. Once kMaxDiscoveredNodes
    // devices are listed, the nodes of further devices are freed too.
    bool Add(ts_corvo_node* node);
    // The list head; the caller owns the list from now on.
    ts_corvo_node* Release();

private:
    TLinkedRecords<ts_corvo_node, FreeDiscoveredNodes> m_Nodes;
    std::set<uint64_t> m_Known;
    bool m_HasReportedBound = false;
};
