// Discovery: broadcasts the vendor discovery request on one host adapter and
// collects the adapters that answer. It works beside the protocol stack, on
// a capture handle of its own, and needs no open session.
#include "plcmgmt_discovery.h"

#include <pcap.h>
#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/mac_address.h"
#include "n2/protocol_packet.h"
#include "n2/sniff_session.h"
#include "n2/octet_stream.h"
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
constexpr uint16_t kMmtypeDiscoveryRequest = 0xA070;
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
    out.PutU16Le(kMmtypeDiscoveryRequest);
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

constexpr size_t kMacTextOctets = PLCMGMT_MAC_TEXT_SIZE;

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

// Frees the compiled filter (libpcap keeps its own copy once installed).
class TCompiledFilter {
public:
    ~TCompiledFilter() {
        if (m_IsCompiled)
            pcap_freecode(&m_Program);
    }
    bool Compile(pcap_t* capture, const std::string& text) {
        m_IsCompiled = pcap_compile(capture, &m_Program, text.c_str(), 1, 0) == 0;
        return m_IsCompiled;
    }
    bpf_program* Program() { return &m_Program; }

private:
    bpf_program m_Program{};
    bool m_IsCompiled = false;
};

// Lets through only management frames addressed to the host adapter, so
// that neither our own broadcasts nor other hosts' traffic is read.
bool InstallReplyFilter(const char* function, pcap_t* capture, const char* hostMacText) {
    const std::string text = std::string("ether dst ") + hostMacText + " and ether proto 0x8912";
    TCompiledFilter filter;
    if (!filter.Compile(capture, text)) {
        PLCMGMT_TRACE("%s(): pcap_compile failed!", function);
        return false;
    }
    if (pcap_setfilter(capture, filter.Program()) != 0) {
        PLCMGMT_TRACE("%s(): pcap_setfilter failed!", function);
        return false;
    }
    return true;
}

// Waits until a frame may be read or the time is up. Without a descriptor to
// wait on, it only lets the time pass.
void WaitForFrame(int selectableFd, std::chrono::steady_clock::duration timeLeft) {
    const auto timeoutMs = std::chrono::ceil<milliseconds>(timeLeft).count();
    if (selectableFd < 0) {
        std::this_thread::sleep_for(milliseconds(timeoutMs));
        return;
    }
    pollfd wanted{selectableFd, POLLIN, 0};
    poll(&wanted, 1, static_cast<int>(timeoutMs));
}

// Takes every reply that arrives before deadline. The capture is
// non-blocking: a blocking read on Linux waits for the next frame however
// long that takes, whatever read time-out the capture has.
void CollectRepliesUntil(const char* function, pcap_t* capture, const TOurDiscoveryRequest& request,
                         std::chrono::steady_clock::time_point deadline, TDiscoveredNodes& nodes) {
    const int selectableFd = pcap_get_selectable_fd(capture);
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const u_char* frame = nullptr;
        const int result = pcap_next_ex(capture, &header, &frame);
        const auto now = std::chrono::steady_clock::now();
        if (result == 1 && !IsAnswerToOurRequest(header, frame, request)) {
            PLCMGMT_TRACE("%s(): frame not sent to us in answer to our request, ignored", function);
        } else if (result == 1) {
            ts_corvo_node* node = packet_handler(header, frame);
            if (node != nullptr && nodes.Add(node))
                TraceNode(function, *node);
        } else if (result < 0) {
            // The pass still lasts its time, so that the requests keep their
            // pace instead of a failing capture spinning.
            PLCMGMT_TRACE("%s(): pcap_next_ex failed: %s", function, pcap_geterr(capture));
            if (now < deadline)
                std::this_thread::sleep_for(deadline - now);
            return;
        } else if (now < deadline) {
            WaitForFrame(selectableFd, deadline - now);
        }
        if (now >= deadline)
            return;
    }
}

// One pass after the other until the time is up; the first pass runs
// whatever the time. The replies to a request are taken during its pass,
// all of them: taking one frame per pass, a segment with more adapters than
// passes would lose some. Elapsed time comes from the monotonic clock, so
// that a change of the wall clock neither ends discovery early nor
// stretches it.
ts_corvo_node* RunDiscoveryPasses(const char* function, pcap_t* capture, const char* hostMacText, uint32_t timeMs,
                                  milliseconds passDuration) {
    std::array<unsigned char, PLCMGMT_DISCOVERY_FRAME_LENGTH> request{};
    if (plcmgmt_init_discoverytxbuffer(request.data(), static_cast<uint16_t>(request.size())) == 0) {
        PLCMGMT_TRACE("%s(): plcmgmt_init_discoverytxbuffer failed!", function);
        return nullptr;
    }
    char errorText[PCAP_ERRBUF_SIZE] = "";
    if (pcap_setnonblock(capture, 1, errorText) != 0) {
        PLCMGMT_TRACE("%s(): pcap_setnonblock failed: %s", function, errorText);
        return nullptr;
    }
    // Replies carry nothing that ties them to our request but their address
    // and their time: what was captured before the first request left was
    // not asked for.
    TOurDiscoveryRequest ours;
    ETHER_ATON(hostMacText, ours.hostMac.data());
    gettimeofday(&ours.sentAt, nullptr);
    TDiscoveredNodes nodes;
    const auto start = std::chrono::steady_clock::now();
    do {
        send_broadcast(capture, hostMacText, request.data());
        CollectRepliesUntil(function, capture, ours, std::chrono::steady_clock::now() + passDuration, nodes);
    } while (std::chrono::steady_clock::now() - start <= milliseconds(timeMs));
    return nodes.Release();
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

    std::string error;
    TCaptureHandle capture = pcapwrapper_OpenCapture(device->name, &error);
    if (!capture) {
        PLCMGMT_TRACE("%s(): interface '%s' was not opened properly (err: %s)", function, device->name,
                      error.c_str());
        return nullptr;
    }
    if (!InstallReplyFilter(function, capture.get(), hostMacText))
        return nullptr;
    return RunDiscoveryPasses(function, capture.get(), hostMacText, timeMs, kPassDuration);
}

ts_corvo_node* DiscoverByDeviceName(const char* deviceName, uint32_t timeMs) {
    const char* const function = "plcmgmt_discovery_eth";
    std::string error;
    TCaptureHandle capture = pcapwrapper_OpenCapture(deviceName, &error);
    if (!capture) {
        PLCMGMT_TRACE("%s(): (err: %s)", function, error.c_str());
        return nullptr;
    }
    unsigned char mac[kMacOctets] = {};
    if (plcmgmt_getMAC_by_devicename(deviceName, sizeof mac, mac) == 0) {
        PLCMGMT_TRACE("%s(): plcmgmt_getMAC_by_devicename failed!", function);
        return nullptr;
    }
    char hostMacText[kMacTextOctets] = {};
    std::snprintf(hostMacText, sizeof hostMacText, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    if (!InstallReplyFilter(function, capture.get(), hostMacText))
        return nullptr;
    return RunDiscoveryPasses(function, capture.get(), hostMacText, timeMs, kPassDurationByName);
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

void send_broadcast(pcap* handle, const char* macText, unsigned char* buffer) {
    if (macText == nullptr || macText[0] == '\0' || handle == nullptr || buffer == nullptr)
        return;
    ETHER_ATON(macText, buffer + kSourceAddressOffset);
    if (pcap_sendpacket(handle, buffer, PLCMGMT_DISCOVERY_FRAME_LENGTH) != 0)
        PLCMGMT_TRACE("Unable to send packet");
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
    if (!in.Ok() || mmtype != kMmtypeDiscoveryReply)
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
