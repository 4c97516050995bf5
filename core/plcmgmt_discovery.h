#pragma once

// The pieces of discovery below the C interface, for its tests.

#include <cstdint>
#include <memory>
#include <set>

#include "plcmgmt/discovery.h"

struct pcap;
struct pcap_pkthdr;

inline constexpr unsigned short kMmtypeDiscoveryRequest = 0xA070;
inline constexpr unsigned short kMmtypeDiscoveryReply = 0xA071;
// Captured frames longer than an Ethernet frame with a VLAN tag (without
// FCS) are not replies.
inline constexpr uint32_t kMaxDiscoveryReplyOctets = 1518;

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
// of the 60-byte request in buffer and sends it. Nothing happens for an
// empty or null text; a failed send is traced, not reported.
void send_broadcast(pcap* handle, const char* macText, unsigned char* buffer);

struct TNodeFreer {
    void operator()(ts_corvo_node* node) const { free_pnode(node); }
};
using TNodeOwner = std::unique_ptr<ts_corvo_node, TNodeFreer>;

// The nodes of one discovery call, in the order their devices first
// answered, each device once. Frees what it holds unless released.
class TDiscoveredNodes {
public:
    TDiscoveredNodes() = default;
    ~TDiscoveredNodes();
    TDiscoveredNodes(const TDiscoveredNodes&) = delete;
    TDiscoveredNodes& operator=(const TDiscoveredNodes&) = delete;

    // Takes node (null is allowed). A device not listed yet is appended and
    // true returned; a further answer of a listed device is freed, so that
    // the node of its first answer stays as it was.
    bool Add(ts_corvo_node* node);
    // The list head; the caller owns the list from now on.
    ts_corvo_node* Release();

private:
    ts_corvo_node* m_Head = nullptr;
    ts_corvo_node** m_Tail = &m_Head;
    std::set<uint64_t> m_Known;
};
