#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "n2/export.h"
#include "n2/protocol_layer.h"
#include "n2/sniff_session.h"

// One network interface the library offers to the application.
struct PLCMGMT_API t_NIC {
    // 1-based position in the capture library's device list; skipped
    // devices (loopback, no readable address) keep their numbers, so the
    // indexes may have gaps.
    unsigned char index = 0;
    std::string name;         // capture device name
    std::string description;  // "No description available" when there is none
    std::string mac;          // "AA:BB:CC:DD:EE:FF"
    std::vector<std::string> addresses;  // IPv4, dotted
};

// The interface list, filled by findNICs and read by the driver object and
// the library interface on the caller's thread.
extern PLCMGMT_API std::vector<t_NIC> NICVector;

// Rebuilds NICVector from the capture library's devices, leaving out
// loopback devices and those whose Ethernet address cannot be read. An empty
// list when the devices cannot be listed.
PLCMGMT_API void findNICs();

// The lowest layer: sends and receives raw Ethernet frames through one
// capture session per usable interface. One session at a time is the
// active one, towards the station chosen with Start.
class PLCMGMT_API TRawDevice : public IProtocolLayer {
public:
    static const unsigned char MAC_ADDR_SIZE = 6;
    using TSessionMap = std::map<int, std::unique_ptr<SniffSession>>;

    // adapter: a capture device name to work on that interface only; null
    // or empty for every usable interface. Later calls ignore the argument.
    // An allocation failure reaches the caller as std::bad_alloc.
    static TRawDevice* GetInstance(const char* adapter);
    // Stops and joins every capture thread. Safe twice.
    static void Destroy();

    // Opens the captures: the named adapter's alone, or every usable one.
    void StartCaptures();
    void InitAvailableAdapters();
    void InitAdapter(const char* name);
    // A session with its capture open (its thread not started), or null
    // when the interface has no readable address or cannot be captured on.
    static std::unique_ptr<SniffSession> CreateSniffSession(const char* name);
    static std::unique_ptr<SniffSession> CreateSniffSession(const pcap_if* device);
    // Opens a session for the capture device called name and keeps it under
    // index. False when there is no such device, it cannot be opened or the
    // index is taken.
    bool AddNewAdapter(const char* name, int index);
    // Index of the first session on the adapter called name, or -1.
    int GetSnifferSession(const std::string& name) const;
    void DisableSniffSessions();
    // The session of the adapter called name, opened and kept under a free
    // index first when it has none; null when it cannot be opened.
    SniffSession* SessionFor(const std::string& name);
    // Makes the session of adapter the active one, towards sta
    // ("AA:BB:CC:DD:EE:FF"), opening a session first when the adapter has
    // none. Failures are traced; transactions then time out.
    void Start(const std::string& adapter, const char* sta);
    // The named adapter's own address (zero unless opened on one adapter).
    void GetIfaceMAC(unsigned char* out) const;

    const TSessionMap& Sessions() const { return m_SniffingSessions; }
    SniffSession* ActiveSession() const { return m_ActiveSession; }

    void Transmit(TTxPacket& packet) override;
    void Handle_Receive(TRxPacket& packet) override;

private:
    explicit TRawDevice(const char* adapter);
    ~TRawDevice() override;
    friend class TSingletonAccess;

    // An index no session uses: one above the highest in use.
    int FreeSessionIndex() const;

    std::string m_AdapterName;  // empty when none was given
    TSessionMap m_SniffingSessions;
    SniffSession* m_ActiveSession = nullptr;
    unsigned char m_HLEMAC[MAC_ADDR_SIZE] = {};

    static TRawDevice* m_Instance;
};
