/*
 * Lists the capture interfaces and keeps one capture session per interface, keyed by an index,
 * with at most one session active for sending. StartCaptures opens a session for the named adapter
 * under key 0, or one for each non-loopback device keyed by its position in the device list. Start
 * later picks or adds the session of an adapter, disables every session and enables the chosen one
 * towards a station. Transmit goes out only through the active session, and received packets go
 * straight to the layer above.
 */
#include "n2/raw_device.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pcap.h>

#include <cstring>

#include "n2/iface_address.h"
#include "n2/log.h"
#include "n2/singleton.h"
#include "plcmgmt/mac_text.h"

namespace {

bool IsLoopback(const pcap_if* device) {
    return (device->flags & PCAP_IF_LOOPBACK) != 0;
}

// Only IPv4 entries are listed, as dotted text; an address inet_ntop cannot format is skipped.
std::vector<std::string> ListIpv4Addresses(const pcap_if* device) {
    std::vector<std::string> addresses;
    for (const pcap_addr* address = device->addresses; address != nullptr; address = address->next) {
        if (address->addr == nullptr || address->addr->sa_family != AF_INET)
            continue;
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, address->addr, sizeof ipv4);
        char text[INET_ADDRSTRLEN] = "";
        if (inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text) != nullptr)
            addresses.emplace_back(text);
    }
    return addresses;
}

}  // namespace

std::vector<t_NIC> NICVector;

// Rebuilds NICVector from scratch; when the device list cannot be read the list stays empty.
void findNICs() {
    NICVector.clear();
    TDeviceList devices = pcapwrapper_FindAllDevs();
    if (!devices) {
        PLCMGMT_TRACE("<%s> Cannot get device list", "findNICs");
        return;
    }
    unsigned char index = 0;
    for (const pcap_if* device = devices.get(); device != nullptr; device = device->next) {
        // index counts every device, skipped ones included, so a NIC's index is its 1-based
        // position in the full list: with loopback first, the next device gets index 2.
        ++index;
        char mac[PLCMGMT_MAC_TEXT_SIZE] = "";
        // Interfaces whose MAC text cannot be read are left out, as loopback is.
        if (IsLoopback(device) || !ReadInterfaceMacText(device->name, mac))
            continue;
        t_NIC nic;
        nic.index = index;
        nic.name = device->name != nullptr ? device->name : "Unknown device name";
        nic.description = device->description != nullptr ? device->description : "No description available";
        nic.mac = mac;
        nic.addresses = ListIpv4Addresses(device);
        NICVector.push_back(std::move(nic));
    }
}

TRawDevice* TRawDevice::m_Instance = nullptr;

TRawDevice* TRawDevice::GetInstance(const char* adapter) {
    return TSingletonAccess::GetOrCreateThrowing(m_Instance, adapter);
}

void TRawDevice::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

TRawDevice::TRawDevice(const char* adapter) {
    if (adapter != nullptr)
        m_AdapterName = adapter;
}

TRawDevice::~TRawDevice() {
    PLCMGMT_TRACE("%s() Dtor\n", "~TRawDevice");
    // Cleared before the sessions go, so nothing points at a destroyed session.
    m_ActiveSession = nullptr;
    // Joins the capture threads while the layer is still whole: a thread may
    // be inside Handle_Receive until its session is gone.
    m_SniffingSessions.clear();
}

void TRawDevice::StartCaptures() {
    if (!m_AdapterName.empty())
        InitAdapter(m_AdapterName.c_str());
    else
        InitAvailableAdapters();
}

void TRawDevice::InitAvailableAdapters() {
    // The active session is dropped before sessions are added; Start chooses one later.
    m_ActiveSession = nullptr;
    TDeviceList devices = pcapwrapper_FindAllDevs();
    if (!devices)
        return;
    // Keys are 1-based device positions, as in findNICs, so they have gaps where loopback devices
    // or failed sessions were.
    int index = 0;
    for (const pcap_if* device = devices.get(); device != nullptr; device = device->next) {
        ++index;
        if (IsLoopback(device))
            continue;
        if (device->name == nullptr) {
            PLCMGMT_TRACE("<%s> Cannot get dev name, ignore device", "InitAvailableAdapters");
            continue;
        }
        std::unique_ptr<SniffSession> session = CreateSniffSession(device);
        if (session)
            m_SniffingSessions.emplace(index, std::move(session));
    }
}

void TRawDevice::InitAdapter(const char* name) {
    m_ActiveSession = nullptr;
    std::unique_ptr<SniffSession> session = CreateSniffSession(name);
    if (!session)
        return;
    // Only this single-adapter path records the interface address that GetIfaceMAC reports; on the
    // all-interfaces path m_HLEMAC keeps whatever it held.
    session->GetHLEAddr(m_HLEMAC);
    m_SniffingSessions.emplace(0, std::move(session));
}

std::unique_ptr<SniffSession> TRawDevice::CreateSniffSession(const char* name) {
    char mac[PLCMGMT_MAC_TEXT_SIZE] = "";
    // A device whose MAC text cannot be read gets no session, and neither does one whose capture
    // fails to open; both cases are traced and give null.
    if (!ReadInterfaceMacText(name, mac)) {
        PLCMGMT_TRACE("<%s> Cannot get MAC Address, ignore device %s", "CreateSniffSession",
                      name != nullptr ? name : "");
        return nullptr;
    }
    auto session = std::make_unique<SniffSession>(name, mac);
    if (!session->OpenCapture()) {
        PLCMGMT_TRACE("<%s> %s", "CreateSniffSession", session->GetLastError().c_str());
        return nullptr;
    }
    return session;
}

std::unique_ptr<SniffSession> TRawDevice::CreateSniffSession(const pcap_if* device) {
    return CreateSniffSession(device != nullptr ? device->name : nullptr);
}

bool TRawDevice::AddNewAdapter(const char* name, int index) {
    PLCMGMT_TRACE("TRawDevice::%s() iface = %s ssn_index = %d\n", "AddNewAdapter", name != nullptr ? name : "",
                  index);
    // Refused when the key is already taken, so an existing session is never touched.
    if (name == nullptr || m_SniffingSessions.count(index) != 0)
        return false;
    TDeviceList devices = pcapwrapper_FindAllDevs();
    for (const pcap_if* device = devices.get(); device != nullptr; device = device->next) {
        if (IsLoopback(device))
            continue;
        if (device->name == nullptr) {
            PLCMGMT_TRACE("<%s> Cannot get dev name, ignore device", "AddNewAdapter");
            continue;
        }
        if (std::strcmp(device->name, name) != 0) {
            PLCMGMT_TRACE("<%s> %s it is not our device, ignore it", "AddNewAdapter", device->name);
            continue;
        }
        // The first device with the matching name decides: if its session fails, no later entry is
        // tried.
        std::unique_ptr<SniffSession> session = CreateSniffSession(device);
        if (!session)
            return false;
        PLCMGMT_TRACE("<%s> inserted device %s in m_SniffingSessions", "AddNewAdapter", name);
        m_SniffingSessions.emplace(index, std::move(session));
        return true;
    }
    return false;
}

int TRawDevice::GetSnifferSession(const std::string& name) const {
    for (const auto& [index, session] : m_SniffingSessions)
        if (session->GetAdapterName() == name)
            return index;
    return -1;
}

int TRawDevice::FreeSessionIndex() const {
    // One past the largest key: keys 0, 2 and 5 give 6, and an empty map gives 1.
    return m_SniffingSessions.empty() ? 1 : m_SniffingSessions.rbegin()->first + 1;
}

SniffSession* TRawDevice::SessionFor(const std::string& name) {
    int index = GetSnifferSession(name);
    if (index < 0) {
        // Indexes from the device list have gaps; "number of sessions + 1"
        // could name a session that exists and select the wrong adapter.
        index = FreeSessionIndex();
        if (!AddNewAdapter(name.c_str(), index))
            return nullptr;
    }
    return m_SniffingSessions.at(index).get();
}

void TRawDevice::DisableSniffSessions() {
    for (auto& entry : m_SniffingSessions)
        entry.second->Disable();
}

void TRawDevice::Start(const std::string& adapter, const char* sta) {
    if (sta == nullptr) {
        PLCMGMT_TRACE("%s() STA is NULL, exit", "Start");
        return;
    }
    if (sta[0] == '\0') {
        PLCMGMT_TRACE("%s() STA is empty, exit", "Start");
        return;
    }
    PLCMGMT_TRACE("%s() dev: %s STA: %s", "Start", adapter.c_str(), sta);

    // Taken before SessionFor, which would add the session and so hide that it is new.
    const bool isNewAdapter = GetSnifferSession(adapter) < 0;
    SniffSession* session = SessionFor(adapter);
    if (session == nullptr) {
        PLCMGMT_TRACE("TRawDevice::%s() Cannot add new adapter", "Start");
        return;
    }
    // Every session, the chosen one included, is disabled first, so that afterwards at most the
    // chosen one is enabled.
    DisableSniffSessions();
    m_ActiveSession = nullptr;
    // A freshly added session skips the validity check; an existing one that is no longer valid
    // leaves no active session.
    if (!isNewAdapter && !session->IsValid()) {
        PLCMGMT_TRACE("%s() sniff ssn is not valid", "Start");
        return;
    }
    PLCMGMT_TRACE("%s() adapter: %s sniff_session->adapter: %s", "Start", adapter.c_str(),
                  session->GetAdapterName().c_str());
    // A failure to enable is only traced: the session still becomes active, and sends go through
    // it.
    if (!session->Enable(sta))
        PLCMGMT_TRACE("%s() cannot enable the session of %s", "Start", adapter.c_str());
    m_ActiveSession = session;
}

void TRawDevice::GetIfaceMAC(unsigned char* out) const {
    // Copies MAC_ADDR_SIZE bytes of m_HLEMAC; a null out is ignored.
    if (out != nullptr)
        std::memcpy(out, m_HLEMAC, MAC_ADDR_SIZE);
}

void TRawDevice::Transmit(TTxPacket& packet) {
    // Without an active session the packet is dropped without notice.
    if (m_ActiveSession != nullptr)
        m_ActiveSession->Transmit(packet);
}

void TRawDevice::Handle_Receive(TRxPacket& packet) {
    // The bottom layer only forwards a received packet and strips nothing from it.
    if (Get_Upper_Layer() != nullptr)
        Get_Upper_Layer()->Handle_Receive(packet);
}
