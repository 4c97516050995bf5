// Discovery: broadcasts the vendor discovery request on one host adapter and
// collects the adapters that answer. It sends and listens on the raw
// device's capture session of that adapter, below the rest of the stack
// (the request is a single frame that no layer above would change, and the
// replies answer no transaction), and needs no open session.
#include "plcmgmt_discovery.h"

#include <pcap.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/mac_address.h"
#include "n2/octet_stream.h"
#include "n2/plcmgmt_object.h"
#include "n2/protocol_packet.h"
#include "n2/raw_device.h"
#include "n2/sniff_session.h"
#include "n2/wire_reader.h"
#include "n2/wire_writer.h"
#include "plcmgmt/session.h"

namespace {

using std::chrono::milliseconds;

// The request frame: broadcast, MMV 1, a single unfragmented frame with the
// vendor OUI, the marker 0x01 and a fixed 16-byte value the adapters look
// for; the rest up to the Ethernet minimum is zero. The source address is
// filled in when sending.
constexpr uint8_t kDiscoveryMmv = 0x01;
constexpr uint16_t kSingleFrame = 0x0000;  // fragment management
constexpr unsigned char kVendorOui[3] = {0x00, 0x1F, 0x84};
constexpr uint8_t kDiscoveryMarker = 0x01;
constexpr unsigned char kDiscoveryValue[16] = {
    0x5C, 0x1E, 0x88, 0x07, 0xD2, 0x4B, 0x90, 0x3A, 0xE6, 0x71, 0x0F, 0xC4, 0x29, 0xB8, 0x63, 0x5D,
};

TOctetStream EncodeDiscoveryRequest() {
    TOctetStream frame;
    TWireWriter out(frame, PLCMGMT_DISCOVERY_FRAME_LENGTH);
    out.PutFill(0xFF, kMacOctets);  // destination: broadcast
    out.PutFill(0x00, kMacOctets);  // source
    out.PutU16Be(kEtherTypeVendorMme);
    out.PutU8(kDiscoveryMmv);
    out.PutU16Le(kMmtypeDiscoveryReq);
    out.PutU16Le(kSingleFrame);
    out.PutBytes(kVendorOui, sizeof kVendorOui);
    out.PutU8(kDiscoveryMarker);
    out.PutBytes(kDiscoveryValue, sizeof kDiscoveryValue);
    out.PutFill(0x00, PLCMGMT_DISCOVERY_FRAME_LENGTH - frame.size());
    PLCMGMT_ASSERT(out.Ok());  // a fixed frame that fits by construction
    return frame;
}
constexpr size_t kSourceAddressOffset = 6;

// Where a reply's fields lie: after the destination address comes the
// source address, the EtherType, MMV and MMTYPE; the fragment field, the
// OUI and the marker (2 + 3 + 1 bytes) are not looked at; then node type,
// text length and text.
constexpr size_t kDestinationOctets = 6;
constexpr size_t kEtherTypeOctets = 2;
constexpr size_t kFragmentOuiAndMarkerOctets = 6;

// A pass sends the request and then, for this long, takes the replies as
// they come. The named-adapter variant passes faster.
constexpr milliseconds kPassDuration{100};
constexpr milliseconds kPassDurationByName{50};

// The next length bytes of in as a NUL-terminated text; the caller has
// made sure they are there.
char* ReadText(TWireReader& in, size_t length) {
    char* text = CopyCText(in.Current(), std::min(length, in.Remaining()));
    in.Skip(length);
    return text;
}

void TraceNode(const char* function, const ts_corvo_node& node) {
    PLCMGMT_TRACE("%s(): Discovered Node:", function);
    PLCMGMT_TRACE("%s(): mac %s mmv %u node type %u info '%s'", function, FormatMacText(node.mac).c_str(), node.mmv,
                  node.node_type, node.info != nullptr ? node.info : "");
}

// The replies to one discovery call, taken on the capture thread of the
// session it listens on.
class TReplyCollector {
public:
    TReplyCollector(const char* function, const char* hostMacText) : m_Function(function) {
        ETHER_ATON(hostMacText, m_Ours.hostMac.data());
    }
    // Replies carry nothing that ties them to our request but their address
    // and their time: what was captured before the first request left was
    // not asked for.
    void NoteFirstRequest() { gettimeofday(&m_Ours.sentAt, nullptr); }

    void Take(const pcap_pkthdr& header, const unsigned char* frame) {
        if (!IsAnswerToOurRequest(&header, frame, m_Ours)) {
            PLCMGMT_TRACE("%s(): frame not sent to us in answer to our request, ignored", m_Function);
            return;
        }
        ts_corvo_node* node = packet_handler(&header, frame);
        if (node != nullptr && m_Nodes.Add(node))
            TraceNode(m_Function, *node);
    }
    // Only once the listener is removed: the capture thread adds no more.
    ts_corvo_node* Release() { return m_Nodes.Release(); }

private:
    const char* m_Function;
    TOurDiscoveryRequest m_Ours;
    TDiscoveredNodes m_Nodes;
};

// Removes the listener however the call ends, so that the capture thread
// never calls into a collector that is gone.
class TListening {
public:
    TListening(SniffSession& session, TReplyCollector& collector) : m_Session(session) {
        m_Session.SetDiscoveryListener(
            [&collector](const pcap_pkthdr& header, const unsigned char* frame) { collector.Take(header, frame); });
    }
    ~TListening() { m_Session.SetDiscoveryListener(nullptr); }
    TListening(const TListening&) = delete;
    TListening& operator=(const TListening&) = delete;

private:
    SniffSession& m_Session;
};

// One pass after the other until the time is up; the first pass runs
// whatever the time. A pass sends the request; the session's capture thread
// takes every reply that arrives meanwhile: taking one frame per pass, a
// segment with more adapters than passes would lose some. The passes keep
// their pace on the monotonic clock, so that neither a slow send nor a
// change of the wall clock stretches or shortens discovery.
ts_corvo_node* RunDiscoveryPasses(const char* function, SniffSession& session, const char* hostMacText,
                                  uint32_t timeMs, milliseconds passDuration) {
    std::array<unsigned char, PLCMGMT_DISCOVERY_FRAME_LENGTH> request{};
    if (plcmgmt_init_discoverytxbuffer(request.data(), static_cast<uint16_t>(request.size())) == 0) {
        PLCMGMT_TRACE("%s(): plcmgmt_init_discoverytxbuffer failed!", function);
        return nullptr;
    }
    if (!session.StartThread()) {
        PLCMGMT_TRACE("%s(): no capture thread on %s", function, session.GetAdapterName().c_str());
        return nullptr;
    }
    TReplyCollector collector(function, hostMacText);
    {
        const TListening listening(session, collector);
        collector.NoteFirstRequest();
        const auto start = std::chrono::steady_clock::now();
        auto passEnd = start;
        do {
            send_broadcast(session, hostMacText, request.data());
            passEnd += passDuration;
            std::this_thread::sleep_until(passEnd);
        } while (std::chrono::steady_clock::now() - start <= milliseconds(timeMs));
    }
    return collector.Release();
}

struct TDeviceListReleaser {
    void operator()(net_dev* devices) const { plcmgmt_freealldevs(devices); }
};

ts_corvo_node* DiscoverByHostMac(const char* hostMac, uint32_t timeMs) {
    const char* const function = "plcmgmt_discovery";
    // Up to 17 characters of the text count (a line end or anything else
    // after the address is ignored), upper-cased.
    char hostMacText[kMacTextLength + 3] = {};
    if (hostMac != nullptr) {
        const size_t length = strnlen(hostMac, kMacTextLength);
        for (size_t i = 0; i < length; ++i)
            hostMacText[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(hostMac[i])));
    }
    if (!checkMacAddrFormat(hostMacText)) {
        PLCMGMT_TRACE("%s(): checkMacAddrFormat failed!", function);
        return nullptr;
    }

    std::unique_ptr<net_dev, TDeviceListReleaser> devices(plcmgmt_findalldevs(0));
    const net_dev* device = devices.get();
    while (device != nullptr && std::strncmp(device->mac, hostMacText, kMacTextLength) != 0)
        device = device->next;
    if (device == nullptr) {
        PLCMGMT_TRACE("%s(): interface doesn't exist!", function);
        return nullptr;
    }

    // The driver object's capture on the adapter, when there is a driver
    // object. Without one, discovery builds none: it needs no plcmgmt_ini,
    // and a driver object left behind would keep capturing on every
    // interface until plcmgmt_close. It then opens a session of its own for
    // the call, which listens the same way.
    const TDriverObjectUse use{TDriverObjectUse::TExistingOnly{}};
    std::unique_ptr<SniffSession> ownSession;
    SniffSession* session = nullptr;
    if (use.Get() != nullptr) {
        session = use->RawDevice()->SessionFor(device->name);
    } else {
        ownSession = TRawDevice::CreateSniffSession(device->name);
        session = ownSession.get();
    }
    if (session == nullptr) {
        PLCMGMT_TRACE("%s(): interface '%s' was not opened properly (err: %s)", function, device->name,
                      "no capture on it");
        return nullptr;
    }
    return RunDiscoveryPasses(function, *session, hostMacText, timeMs, kPassDuration);
}

ts_corvo_node* DiscoverByDeviceName(const char* deviceName, uint32_t timeMs) {
    const char* const function = "plcmgmt_discovery_eth";
    // The adapter's address comes from the driver object, which is built
    // here if there is none yet; discovery then listens on its capture.
    const TDriverObjectUse use;
    SniffSession* session = deviceName != nullptr ? use->RawDevice()->SessionFor(deviceName) : nullptr;
    if (session == nullptr) {
        PLCMGMT_TRACE("%s(): (err: %s)", function, "no capture on the interface");
        return nullptr;
    }
    unsigned char mac[kMacOctets] = {};
    if (plcmgmt_getMAC_by_devicename(deviceName, sizeof mac, mac) == 0) {
        PLCMGMT_TRACE("%s(): plcmgmt_getMAC_by_devicename failed!", function);
        return nullptr;
    }
    const std::string hostMacText = FormatMacText(mac);
    return RunDiscoveryPasses(function, *session, hostMacText.c_str(), timeMs, kPassDurationByName);
}

}  // namespace

ts_corvo_node* packet_handler(const pcap_pkthdr* header, const unsigned char* frame) {
    if (header == nullptr || frame == nullptr || header->caplen < 1 || header->caplen > kMaxDiscoveryReplyOctets)
        return nullptr;
    TWireReader in(frame, header->caplen);
    in.Skip(kDestinationOctets + kMacOctets);
    if (in.ReadU16Be() != kEtherTypeVendorMme || !in.Ok())
        return nullptr;
    return plcmgmt_extractdiscoveredinfo(frame, header->caplen);
}

bool IsAnswerToOurRequest(const pcap_pkthdr* header, const unsigned char* frame,
                          const TOurDiscoveryRequest& request) {
    if (header == nullptr || frame == nullptr)
        return false;
    TWireReader in(frame, header->caplen);
    const std::array<uint8_t, kMacOctets> destination = in.ReadMac();
    if (!in.Ok() || destination != request.hostMac)
        return false;
    const timeval& capturedAt = header->ts;
    if (capturedAt.tv_sec != request.sentAt.tv_sec)
        return capturedAt.tv_sec > request.sentAt.tv_sec;
    return capturedAt.tv_usec >= request.sentAt.tv_usec;
}

void free_pnode(ts_corvo_node* node) {
    if (node == nullptr)
        return;
    std::free(node->info);
    std::free(node);
}

uint64_t Pack_MacAdd(const unsigned char* mac) {
    uint64_t key = 0;
    for (size_t i = kMacOctets; i > 0; --i)
        key = key << 8 | mac[i - 1];
    return key;
}

void send_broadcast(SniffSession& session, const char* macText, unsigned char* buffer) {
    if (macText == nullptr || macText[0] == '\0' || buffer == nullptr)
        return;
    ETHER_ATON(macText, buffer + kSourceAddressOffset);
    if (!session.SendFrame(buffer, PLCMGMT_DISCOVERY_FRAME_LENGTH))
        PLCMGMT_TRACE("Unable to send packet: %s", session.GetLastError().c_str());
}

bool TDiscoveredNodes::Add(ts_corvo_node* node) {
    TNodeOwner owned(node);
    if (node == nullptr)
        return false;
    const uint64_t key = Pack_MacAdd(node->mac);
    if (m_Known.count(key) != 0)
        return false;
    if (m_Known.size() >= kMaxDiscoveredNodes) {
        if (!m_HasReportedBound)
            PLCMGMT_TRACE("discovery: more than %zu devices answer; further ones are not listed", kMaxDiscoveredNodes);
        m_HasReportedBound = true;
        return false;
    }
    m_Known.insert(key);
    m_Nodes.Adopt(owned.release());
    return true;
}

ts_corvo_node* TDiscoveredNodes::Release() {
    ts_corvo_node* head = m_Nodes.Release();
    m_Known.clear();
    m_HasReportedBound = false;
    return head;
}

extern "C" {

ts_corvo_node* plcmgmt_discovery(const char* host_mac, uint32_t time_ms) {
    return CallFromCInterface("plcmgmt_discovery", static_cast<ts_corvo_node*>(nullptr),
                              [&] { return DiscoverByHostMac(host_mac, time_ms); });
}

ts_corvo_node* plcmgmt_discovery_eth(const char* device_name, uint32_t time_ms) {
    return CallFromCInterface("plcmgmt_discovery_eth", static_cast<ts_corvo_node*>(nullptr),
                              [&] { return DiscoverByDeviceName(device_name, time_ms); });
}

ts_corvo_node* plcmgmt_freediscoveryinfo(ts_corvo_node* list) {
    while (list != nullptr) {
        ts_corvo_node* next = list->next;
        free_pnode(list);
        list = next;
    }
    return nullptr;
}

int plcmgmt_init_discoverytxbuffer(unsigned char* buffer, uint16_t length) {
    if (buffer == nullptr || length < PLCMGMT_DISCOVERY_FRAME_LENGTH)
        return 0;
    const TOctetStream frame = EncodeDiscoveryRequest();
    std::memcpy(buffer, frame.ptr(0), frame.size());
    return 1;
}

ts_corvo_node* plcmgmt_extractdiscoveredinfo(const unsigned char* frame, uint32_t captured_length) {
    if (frame == nullptr)
        return nullptr;
    TWireReader in(frame, captured_length);
    in.Skip(kDestinationOctets);
    const std::array<uint8_t, kMacOctets> source = in.ReadMac();
    in.Skip(kEtherTypeOctets);
    const uint8_t mmv = in.ReadU8();
    const uint16_t mmtype = in.ReadU16Le();
    in.Skip(kFragmentOuiAndMarkerOctets);
    const uint8_t nodeType = in.ReadU8();
    const uint8_t textOctets = in.ReadU8();
    if (!in.Ok() || mmtype != kMmtypeDiscoveryCnf)
        return nullptr;
    // A text that would run past the captured bytes makes the whole reply
    // suspect: it is dropped rather than listed with a cut text.
    if (textOctets > in.Remaining()) {
        PLCMGMT_TRACE("plcmgmt_extractdiscoveredinfo(): text of %u bytes, but only %zu bytes left of %u captured",
                      textOctets, in.Remaining(), captured_length);
        return nullptr;
    }

    auto* node = static_cast<ts_corvo_node*>(std::calloc(1, sizeof(ts_corvo_node)));
    if (node == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    node->node_type = nodeType;
    node->mmv = mmv;
    std::memcpy(node->mac, source.data(), source.size());
    if (textOctets > 0)
        node->info = ReadText(in, textOctets);
    return node;
}

}  // extern "C"
