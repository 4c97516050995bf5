#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "n2/protocol_packet.h"
#include "n2/uncopyable.h"

// libpcap's own types, declared here so that only the raw-device sources
// include <pcap.h>.
struct pcap;
struct pcap_if;
struct pcap_pkthdr;

// Closes a capture handle (for std::unique_ptr).
struct TCaptureCloser {
    void operator()(pcap* handle) const;
};
using TCaptureHandle = std::unique_ptr<pcap, TCaptureCloser>;

// Frees the capture library's device list (for std::unique_ptr).
struct TDeviceListFreer {
    void operator()(pcap_if* devices) const;
};
using TDeviceList = std::unique_ptr<pcap_if, TDeviceListFreer>;

// Opens a live capture on the named device: snapshot length 65536, not
// promiscuous, read time-out 10 ms, immediate delivery (without it every
// frame would wait up to the time-out in the kernel's buffer). Returns null
// on failure, with the failed call and libpcap's reason in errorText.
TCaptureHandle pcapwrapper_OpenCapture(const char* name, std::string* errorText = nullptr);
// Installs the filter that lets management frames through. Returns 0 when
// the filter is in place; -1 with the reason in errorText otherwise (the
// capture then still works, the frame checks of packet_handler stay in force).
int pcapwrapper_SetFilter(pcap* handle, std::string* errorText = nullptr);
void pcapwrapper_CloseCapture(pcap* handle);
// The capture library's device list; null on failure, with the reason.
TDeviceList pcapwrapper_FindAllDevs(std::string* errorText = nullptr);

// What the receive path decides about one captured frame.
enum class TFrameVerdict {
    ACCEPTED,
    TOO_SHORT,               // fewer bytes than the Ethernet header, MMV and MMTYPE
    TOO_LONG,                // more than an Ethernet frame with VLAN tag and without FCS
    FOREIGN_ETHER_TYPE,      // neither of the two management Ethernet types
    VENDOR_TYPE_UNDER_HPAV,  // a vendor message type under the standard HomePlug AV Ethernet type
    DISCOVERY_CONFIRMATION,  // for discovery's listener, never for the stack
    SESSION_DISABLED,        // the session is not the active one
    FOREIGN_SOURCE,          // not sent by the station this session talks to
    FOREIGN_DESTINATION,     // not addressed to this interface
};
const char* FrameVerdictName(TFrameVerdict verdict);

class SniffSession;

// Body of a session's capture thread: runs the capture loop until the
// session stops it, reopening the capture once a second after a failure.
void sniffer_thread(SniffSession* session);
// libpcap callback: filters one captured frame and hands it to the stack.
void packet_handler(unsigned char* session, const pcap_pkthdr* header, const unsigned char* frame);

// One network interface of the computer: its capture, its capture thread,
// the host-side address (HLE) and, once enabled, the station (STA) it talks
// to. At most one session of the raw device is enabled at a time.
class SniffSession : private Uncopyable {
public:
    // A frame as it is sent: Ethernet header and up to 1500 bytes, no FCS.
    static const unsigned short MAX_RAW_PACKET_LENGTH = 1514;
    static const unsigned char ETH_SRC_MAC_OFFSET = 6;
    static const unsigned char MAC_ADDR_SIZE = 6;
    static const int PCAP_LOOP_BREAK = -2;
    static const int PCAP_LOOP_ERROR = -1;
    // Packet sizes from MMV on that may be sent: the smallest makes a
    // 60-byte frame, the largest fills the Ethernet payload.
    static const unsigned short MIN_TX_PACKET_LENGTH = 46;
    static const unsigned short MAX_TX_PACKET_LENGTH = 1500;
    // Received frames must hold the bytes the filter reads (addresses,
    // Ethernet type, MMV and MMTYPE) and fit an Ethernet frame with a VLAN
    // tag.
    static const unsigned short MIN_RX_FRAME_LENGTH = 17;
    static const unsigned short MAX_RX_FRAME_LENGTH = 1518;

    // adapter: capture device name; macText: its address, "AA:BB:CC:DD:EE:FF".
    SniffSession(const char* adapter, const char* macText);
    // Stops and joins the capture thread, then hands a working capture to
    // TCapturePool for the next session on the interface.
    ~SniffSession();

    // Opens the capture and installs the filter; true when a handle was
    // obtained. On failure GetLastError() names the failed call.
    bool OpenCapture();
    bool SetCaptureFilter();
    void CloseCapture();
    bool HasCapture() const;
    std::string GetLastError() const;

    // Starts the capture thread unless it runs already.
    bool StartThread();
    bool IsThreadStarted() const { return m_ThreadStarted; }
    // Makes this the active session towards sta ("AA:BB:CC:DD:EE:FF"),
    // starting the capture thread on first use. False if it cannot start.
    bool Enable(const char* sta);
    void Disable();

    void UpdateSTAMACAddress(const char* sta);
    void GetHLEAddr(unsigned char* out) const;
    bool MACAddrMatchesSTAAddr(const unsigned char* mac) const;
    bool MACAddrMatchesHLEAddr(const unsigned char* mac) const;
    const std::string& GetAdapterName() const { return m_AdapterName; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsValid() const { return m_Valid; }
    void MarkAsValid() { m_Valid = true; }
    void MarkAsInvalid() { m_Valid = false; }

    // Sends packet (from MMV on) to the station. Nothing is sent unless the
    // session has a capture, is valid and enabled, and the packet has 46 to
    // 1500 bytes. True when the frame went out.
    bool Transmit(TTxPacket& packet);
    // Sends a whole Ethernet frame as it is (discovery's broadcast, which
    // addresses no station). Needs the capture, not an enabled session.
    bool SendFrame(const unsigned char* frame, size_t octets);

    // Discovery replies are no answers for the stack; while a listener is
    // set, the capture thread hands each one to it (with the capture header,
    // whose length bounds the frame) instead of dropping it. The session
    // must run its capture thread for that. Setting another listener, or
    // none, waits until a call to the previous one has returned.
    using TDiscoveryListener = std::function<void(const pcap_pkthdr& header, const unsigned char* frame)>;
    void SetDiscoveryListener(TDiscoveryListener listener);
    // Hands a discovery reply to the listener; false when none is set.
    bool DeliverDiscoveryReply(const pcap_pkthdr& header, const unsigned char* frame);

    // Decides whether a captured frame of capturedOctets bytes is passed up.
    // Reads nothing beyond capturedOctets.
    TFrameVerdict ClassifyFrame(const unsigned char* frame, size_t capturedOctets) const;
    // Frames that reached the session's callback and were not passed up.
    unsigned long DroppedFrames() const { return m_DroppedFrames; }
    void CountDroppedFrame() { ++m_DroppedFrames; }

private:
    using TMacAddress = std::array<unsigned char, MAC_ADDR_SIZE>;

    friend void sniffer_thread(SniffSession* session);
    // Runs pcap_loop on the open capture; PCAP_LOOP_ERROR when none is open.
    int RunCaptureLoop();
    bool IsStopRequested() const { return m_StopRequested; }
    // Waits before the next attempt to reopen; false when asked to stop.
    bool WaitBeforeReopen();
    void InitializeSenderBuffer();
    TMacAddress GetSTAAddr() const;

    std::atomic<bool> m_ThreadStarted{false};
    std::atomic<bool> m_Valid{true};
    TCaptureHandle m_Capture;
    std::string m_AdapterName;
    std::thread m_Thread;
    TMacAddress m_HLEAddress{};
    TMacAddress m_STAAddress{};
    std::atomic<bool> m_Enabled{false};
    std::atomic<bool> m_StopRequested{false};
    std::array<unsigned char, MAX_RAW_PACKET_LENGTH> m_SendBuffer{};
    std::string m_LastError;
    std::atomic<unsigned long> m_DroppedFrames{0};

    // Guards m_Capture and m_LastError: the capture thread replaces the
    // handle after a failure while the caller's thread sends on it or
    // breaks its loop.
    mutable std::mutex m_CaptureLock;
    // The caller's thread switches the station while the capture thread
    // compares frames with it.
    mutable std::mutex m_StationLock;
    // Held while the listener runs, so that removing it waits for the call.
    std::mutex m_ListenerLock;
    TDiscoveryListener m_DiscoveryListener;
    std::condition_variable m_StopSignal;
};
