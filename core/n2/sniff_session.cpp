#include "n2/sniff_session.h"

#include <fcntl.h>
#include <pcap.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <system_error>

#include "n2/capture_pool.h"
#include "n2/log.h"
#include "n2/mac_address.h"
#include "n2/protocol_stack.h"
#include "n2/wire_reader.h"

namespace {

constexpr int kSnapshotLengthOctets = 65536;
constexpr int kReadTimeoutMs = 10;
constexpr auto kReopenPause = std::chrono::milliseconds(1000);
// Vendor management frames, and the standard HomePlug AV frames that carry
// the confirmations of the two standard commands.
constexpr const char* kCaptureFilter = "ether proto 0x8912 or ether proto 0x88e1";

// Layout of the frame header in the send buffer.
constexpr size_t kEthDestinationOffset = 0;
constexpr size_t kEtherTypeOffset = 12;
constexpr size_t kEthHeaderOctets = 14;

void ReportFailure(std::string* errorText, const char* call, const std::string& reason) {
    const std::string text = std::string(call) + ": " + reason;
    PLCMGMT_TRACE("%s", text.c_str());
    if (errorText != nullptr)
        *errorText = text;
}

// pcap_activate's text for a failure: the status name, and libpcap's own
// sentence when it left one.
std::string ActivationFailureText(pcap_t* handle, int status) {
    std::string text = pcap_statustostr(status);
    const char* detail = pcap_geterr(handle);
    if (detail != nullptr && detail[0] != '\0')
        text += std::string(" (") + detail + ")";
    return text;
}

// Who may send what to whom.
struct TReceiveRule {
    bool isAccepted;
    bool needsEnabledSession;
    bool needsStationSource;
    bool needsHostDestination;
};

TReceiveRule ReceiveRuleFor(uint16_t etherType, uint16_t mmtype) {
    // Vendor messages travel under their own Ethernet type, where they carry
    // our message identifier (and, with MMV 1, a CRC under encryption). Under
    // the HomePlug AV Ethernet type they would carry none of that: anyone who
    // knows the station's address could pass one off as its answer or its
    // indication.
    if (etherType == kEtherTypeHomePlugAv && IsVendorMmtype(mmtype))
        return {false, true, true, true};
    // A few indications are exceptions to the common rule; their rows say which.
    const TMessageType& type = MessageTypeOf(mmtype);
    return {true, !type.isTakenWhileInactive, !type.isTakenFromAnyStation, !type.isTakenForAnyAddress};
}

}  // namespace

void TCaptureCloser::operator()(pcap* handle) const {
    pcapwrapper_CloseCapture(handle);
}

void TDeviceListFreer::operator()(pcap_if* devices) const {
    if (devices != nullptr)
        pcap_freealldevs(devices);
}

TCaptureHandle pcapwrapper_OpenCapture(const char* name, std::string* errorText) {
    if (name == nullptr) {
        ReportFailure(errorText, "pcap_create", "no device name");
        return nullptr;
    }
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    TCaptureHandle handle(pcap_create(name, errbuf));
    if (!handle) {
        ReportFailure(errorText, "pcap_create", errbuf);
        return nullptr;
    }
    // The setters fail only on an activated handle, which this one is not.
    pcap_set_snaplen(handle.get(), kSnapshotLengthOctets);
    pcap_set_promisc(handle.get(), 0);
    pcap_set_timeout(handle.get(), kReadTimeoutMs);
    pcap_set_immediate_mode(handle.get(), 1);
    const int status = pcap_activate(handle.get());
    if (status < 0) {
        const std::string reason = std::string(name) + ": " + ActivationFailureText(handle.get(), status);
        ReportFailure(errorText, "pcap_activate", reason);
        return nullptr;
    }
    if (status > 0)
        PLCMGMT_TRACE("pcap_activate: %s: %s", name, ActivationFailureText(handle.get(), status).c_str());
    // Linux also hands a capture the frames other programs send out of the
    // interface (another management tool's requests); each would wake the
    // capture thread only to be dropped as not addressed to us. Where the
    // direction cannot be set, the handler still drops them.
    if (pcap_setdirection(handle.get(), PCAP_D_IN) != 0)
        PLCMGMT_TRACE("pcap_setdirection: %s: %s", name, pcap_geterr(handle.get()));
    // libpcap opens its socket without close-on-exec: every program the
    // caller starts (the utility's outside tools) would hold a raw socket
    // on the interface.
    const int fd = pcap_get_selectable_fd(handle.get());
    const int flags = fd >= 0 ? fcntl(fd, F_GETFD) : -1;
    if (flags < 0 || fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) {
        ReportFailure(errorText, "fcntl", std::string(name) + ": cannot keep the capture from started programs");
        return nullptr;
    }
    return handle;
}

int pcapwrapper_SetFilter(pcap* handle, std::string* errorText) {
    if (handle == nullptr)
        return 0;
    bpf_program program{};
    if (pcap_compile(handle, &program, kCaptureFilter, 1, 0) != 0) {
        ReportFailure(errorText, "pcap_compile", pcap_geterr(handle));
        return -1;
    }
    // libpcap keeps its own copy of the installed program.
    const int result = pcap_setfilter(handle, &program);
    if (result != 0)
        ReportFailure(errorText, "pcap_setfilter", pcap_geterr(handle));
    pcap_freecode(&program);
    return result;
}

void pcapwrapper_CloseCapture(pcap* handle) {
    if (handle != nullptr)
        pcap_close(handle);
}

TDeviceList pcapwrapper_FindAllDevs(std::string* errorText) {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* devices = nullptr;
    if (pcap_findalldevs(&devices, errbuf) != 0) {
        ReportFailure(errorText, "pcap_findalldevs", errbuf);
        return nullptr;
    }
    return TDeviceList(devices);
}

const char* FrameVerdictName(TFrameVerdict verdict) {
    switch (verdict) {
    case TFrameVerdict::ACCEPTED: return "accepted";
    case TFrameVerdict::TOO_SHORT: return "too short";
    case TFrameVerdict::TOO_LONG: return "too long";
    case TFrameVerdict::FOREIGN_ETHER_TYPE: return "foreign Ethernet type";
    case TFrameVerdict::VENDOR_TYPE_UNDER_HPAV: return "vendor message type under the HomePlug AV Ethernet type";
    case TFrameVerdict::DISCOVERY_CONFIRMATION: return "discovery confirmation";
    case TFrameVerdict::SESSION_DISABLED: return "session disabled";
    case TFrameVerdict::FOREIGN_SOURCE: return "foreign source";
    case TFrameVerdict::FOREIGN_DESTINATION: return "foreign destination";
    }
    return "?";
}

SniffSession::SniffSession(const char* adapter, const char* macText)
    : m_AdapterName(adapter != nullptr ? adapter : "") {
    if (macText != nullptr)
        ConvertMacTextAtPositions(macText, m_HLEAddress.data());
}

SniffSession::~SniffSession() {
    if (m_Thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_CaptureLock);
            m_StopRequested = true;
            if (m_Capture)
                pcap_breakloop(m_Capture.get());
        }
        m_StopSignal.notify_all();
        m_Thread.join();
    }
    // The capture thread has left the capture as it was, unless it failed:
    // the next session on the interface takes it over.
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    TCapturePool::Keep(m_AdapterName, std::move(m_Capture));
}

bool SniffSession::OpenCapture() {
    std::string error;
    TCaptureHandle handle = TCapturePool::Take(m_AdapterName);
    if (!handle)
        handle = pcapwrapper_OpenCapture(m_AdapterName.c_str(), &error);
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    m_Capture = std::move(handle);
    if (!m_Capture) {
        m_LastError = error;
        return false;
    }
    if (pcapwrapper_SetFilter(m_Capture.get(), &error) != 0)
        m_LastError = error;
    return true;
}

bool SniffSession::SetCaptureFilter() {
    std::string error;
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    if (!m_Capture)
        return false;
    if (pcapwrapper_SetFilter(m_Capture.get(), &error) != 0) {
        m_LastError = error;
        return false;
    }
    return true;
}

void SniffSession::CloseCapture() {
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    m_Capture.reset();
}

bool SniffSession::HasCapture() const {
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    return m_Capture != nullptr;
}

std::string SniffSession::GetLastError() const {
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    return m_LastError;
}

bool SniffSession::StartThread() {
    if (m_ThreadStarted)
        return true;
    try {
        m_Thread = std::thread(sniffer_thread, this);
    } catch (const std::system_error& error) {
        PLCMGMT_TRACE("SniffSession::%s() cannot start the capture thread of %s: %s", "StartThread",
                      m_AdapterName.c_str(), error.what());
        return false;
    }
    m_ThreadStarted = true;
    const TMacAddress& hle = m_HLEAddress;
    PLCMGMT_TRACE("SniffSession::%s() opened capture at %x:%x:%x:%x:%x:%x", "StartThread", hle[0], hle[1], hle[2],
                  hle[3], hle[4], hle[5]);
    return true;
}

bool SniffSession::Enable(const char* sta) {
    if (!StartThread())
        return false;
    UpdateSTAMACAddress(sta);
    InitializeSenderBuffer();
    m_Enabled = true;
    const TMacAddress station = GetSTAAddr();
    PLCMGMT_TRACE("SniffSession::%s() enabled device! (MAC=%x:%x:%x:%x:%x:%x)", "Enable", station[0], station[1],
                  station[2], station[3], station[4], station[5]);
    return true;
}

void SniffSession::Disable() {
    m_Enabled = false;
}

void SniffSession::UpdateSTAMACAddress(const char* sta) {
    TMacAddress station{};
    if (sta != nullptr)
        ConvertMacTextAtPositions(sta, station.data());
    std::lock_guard<std::mutex> lock(m_StationLock);
    m_STAAddress = station;
}

SniffSession::TMacAddress SniffSession::GetSTAAddr() const {
    std::lock_guard<std::mutex> lock(m_StationLock);
    return m_STAAddress;
}

void SniffSession::GetHLEAddr(unsigned char* out) const {
    if (out != nullptr)
        std::memcpy(out, m_HLEAddress.data(), MAC_ADDR_SIZE);
}

bool SniffSession::MACAddrMatchesSTAAddr(const unsigned char* mac) const {
    const TMacAddress station = GetSTAAddr();
    return mac != nullptr && std::equal(station.begin(), station.end(), mac);
}

bool SniffSession::MACAddrMatchesHLEAddr(const unsigned char* mac) const {
    return mac != nullptr && std::equal(m_HLEAddress.begin(), m_HLEAddress.end(), mac);
}

void SniffSession::InitializeSenderBuffer() {
    m_SendBuffer.fill(0);
    const TMacAddress station = GetSTAAddr();
    std::copy(station.begin(), station.end(), m_SendBuffer.begin() + kEthDestinationOffset);
    std::copy(m_HLEAddress.begin(), m_HLEAddress.end(), m_SendBuffer.begin() + ETH_SRC_MAC_OFFSET);
}

bool SniffSession::Transmit(TTxPacket& packet) {
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    if (!m_Capture || !m_Valid || !m_Enabled)
        return false;
    const unsigned short length = packet.size();
    if (length < MIN_TX_PACKET_LENGTH || length > MAX_TX_PACKET_LENGTH)
        return false;

    const unsigned short etherType =
        packet.MTYPE() == kEtherTypeHomePlugAv ? kEtherTypeHomePlugAv : kEtherTypeVendorMme;
    m_SendBuffer[kEtherTypeOffset] = static_cast<unsigned char>(etherType >> 8);
    m_SendBuffer[kEtherTypeOffset + 1] = static_cast<unsigned char>(etherType & 0xFF);
    std::memcpy(m_SendBuffer.data() + kEthHeaderOctets, packet.ptr(0), length);
    // The byte the fragmentation layer put first is replaced by the MMV the
    // request goes out with.
    m_SendBuffer[kEthHeaderOctets] = packet.MMV();

    if (pcap_sendpacket(m_Capture.get(), m_SendBuffer.data(), static_cast<int>(length + kEthHeaderOctets)) < 0) {
        m_LastError = std::string("pcap_sendpacket: ") + pcap_geterr(m_Capture.get());
        PLCMGMT_TRACE("%s() Unable to send packet: %s", "Transmit", m_LastError.c_str());
        return false;
    }
    return true;
}

bool SniffSession::SendFrame(const unsigned char* frame, size_t octets) {
    std::lock_guard<std::mutex> lock(m_CaptureLock);
    if (!m_Capture || frame == nullptr || octets > MAX_RAW_PACKET_LENGTH)
        return false;
    if (pcap_sendpacket(m_Capture.get(), frame, static_cast<int>(octets)) < 0) {
        m_LastError = std::string("pcap_sendpacket: ") + pcap_geterr(m_Capture.get());
        return false;
    }
    return true;
}

void SniffSession::SetDiscoveryListener(TDiscoveryListener listener) {
    std::lock_guard<std::mutex> lock(m_ListenerLock);
    m_DiscoveryListener = std::move(listener);
}

bool SniffSession::DeliverDiscoveryReply(const pcap_pkthdr& header, const unsigned char* frame) {
    std::lock_guard<std::mutex> lock(m_ListenerLock);
    if (!m_DiscoveryListener)
        return false;
    m_DiscoveryListener(header, frame);
    return true;
}

TFrameVerdict SniffSession::ClassifyFrame(const unsigned char* frame, size_t capturedOctets) const {
    TWireReader reader(frame, capturedOctets);
    const TMacAddress destination = reader.ReadMac();
    const TMacAddress source = reader.ReadMac();
    const uint16_t etherType = reader.ReadU16Be();
    reader.Skip(1);  // MMV
    const uint16_t mmtype = reader.ReadU16Le();
    if (!reader.Ok())
        return TFrameVerdict::TOO_SHORT;
    if (capturedOctets > MAX_RX_FRAME_LENGTH)
        return TFrameVerdict::TOO_LONG;
    if (etherType != kEtherTypeVendorMme && etherType != kEtherTypeHomePlugAv)
        return TFrameVerdict::FOREIGN_ETHER_TYPE;
    if (etherType == kEtherTypeVendorMme && MessageTypeOf(mmtype).isCollectedByDiscovery)
        return TFrameVerdict::DISCOVERY_CONFIRMATION;

    const TReceiveRule rule = ReceiveRuleFor(etherType, mmtype);
    if (!rule.isAccepted)
        return TFrameVerdict::VENDOR_TYPE_UNDER_HPAV;
    if (rule.needsEnabledSession && !m_Enabled)
        return TFrameVerdict::SESSION_DISABLED;
    if (rule.needsStationSource && source != GetSTAAddr())
        return TFrameVerdict::FOREIGN_SOURCE;
    if (rule.needsHostDestination && destination != m_HLEAddress)
        return TFrameVerdict::FOREIGN_DESTINATION;
    return TFrameVerdict::ACCEPTED;
}

int SniffSession::RunCaptureLoop() {
    pcap_t* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_CaptureLock);
        handle = m_Capture.get();
    }
    if (handle == nullptr)
        return PCAP_LOOP_ERROR;
    // Only this thread replaces or closes the handle while it runs, so it
    // stays valid for the whole loop.
    const int result = pcap_loop(handle, -1, packet_handler, reinterpret_cast<unsigned char*>(this));
    if (result == PCAP_LOOP_ERROR) {
        std::lock_guard<std::mutex> lock(m_CaptureLock);
        m_LastError = std::string("pcap_loop: ") + pcap_geterr(handle);
    }
    return result;
}

bool SniffSession::WaitBeforeReopen() {
    std::unique_lock<std::mutex> lock(m_CaptureLock);
    m_StopSignal.wait_for(lock, kReopenPause, [this] { return m_StopRequested.load(); });
    return !m_StopRequested;
}

void sniffer_thread(SniffSession* session) {
    while (!session->IsStopRequested()) {
        const int result = session->RunCaptureLoop();
        if (result == SniffSession::PCAP_LOOP_BREAK) {
            // Only the session's destructor breaks the loop; it keeps or
            // closes the capture.
            PLCMGMT_TRACE("<n1::%s>() Signal from breakloop\n", "sniffer_thread");
            session->MarkAsInvalid();
            return;
        }
        if (result == SniffSession::PCAP_LOOP_ERROR) {
            PLCMGMT_TRACE("<n1::%s>() error in pcap_loop\n", "sniffer_thread");
            session->MarkAsInvalid();
            // A vanished or failed interface is retried once a second; the
            // pause ends at once when the session is being destroyed.
            if (!session->WaitBeforeReopen())
                return;
            session->CloseCapture();
            if (session->OpenCapture()) {
                PLCMGMT_TRACE("<n1::%s>() Opened the adapter\n", "sniffer_thread");
                session->MarkAsValid();
            } else {
                PLCMGMT_TRACE("<n1::%s>() Unable to open the adapter\n", "sniffer_thread");
            }
        }
    }
}

void packet_handler(unsigned char* session, const pcap_pkthdr* header, const unsigned char* frame) {
    SniffSession* owner = reinterpret_cast<SniffSession*>(session);
    if (owner == nullptr || header == nullptr || frame == nullptr)
        return;
    const TFrameVerdict verdict = owner->ClassifyFrame(frame, header->caplen);
    // No exception may unwind through libpcap's C frames.
    try {
        if (verdict == TFrameVerdict::DISCOVERY_CONFIRMATION && owner->DeliverDiscoveryReply(*header, frame))
            return;
        if (verdict != TFrameVerdict::ACCEPTED) {
            owner->CountDroppedFrame();
            PLCMGMT_TRACE("packet_handler() %s: dropped a frame of %u bytes (%s)", owner->GetAdapterName().c_str(),
                          header->caplen, FrameVerdictName(verdict));
            return;
        }
        TWireReader reader(frame, header->caplen);
        reader.Skip(SniffSession::ETH_SRC_MAC_OFFSET);
        const auto source = reader.ReadMac();
        // The packet starts at the Ethernet type; an accepted frame is at
        // most MAX_RX_FRAME_LENGTH bytes long, so its length fits.
        TRxPacket packet(reader.Current(), static_cast<unsigned short>(reader.Remaining()), source.data());
        TProtocolStack* stack = TProtocolStack::GetInstance();
        if (stack->Bottom() != nullptr)
            stack->Handle_Receive(packet);
    } catch (const std::exception& error) {
        PLCMGMT_TRACE("packet_handler() %s: frame lost: %s", owner->GetAdapterName().c_str(), error.what());
    } catch (...) {
        PLCMGMT_TRACE("packet_handler() %s: frame lost", owner->GetAdapterName().c_str());
    }
}
