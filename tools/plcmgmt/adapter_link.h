// The way from this host to the power-line adapters: which host adapter,
// what answered discovery on it, and which adapter the library's commands
// go to. One per run; the destructor closes the library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli_options.h"
#include "plcmgmt.h"

namespace plccli {

// The device password every adapter accepts for everything but a change of
// its network key; used whenever the user gave none.
inline constexpr const char* kDefaultDevicePassword = "WQEMTRAZKHBNUVYD";

struct HostAdapter {
    unsigned index = 0;
    std::string name;
    std::string mac;
    std::string description;
    std::vector<std::string> ipv4;
};

struct DiscoveredAdapter {
    std::string mac;
    uint32_t nodeType = 0;
    unsigned mmv = 0;
    std::string info;
};

// A DEVICE argument: "local" (the adapter on our Ethernet) or a MAC text.
struct DeviceArgument {
    std::optional<std::string> mac;  // normalised; empty for "local"
};
// Throws CliFailure(kUsage) for a text that is neither.
DeviceArgument ParseDeviceArgument(const std::string& text);

// What discovery says about "local". An adapter of node type 0 or 1 says it
// is the one on this host's Ethernet; when exactly one says so, it is local.
// When none does, the last one that answered is taken. When several do,
// local is ambiguous: any station on the segment can send such a reply, so
// the choice is left to the user instead of going to whichever came first.
struct LocalChoice {
    std::optional<DiscoveredAdapter> local;  // empty when ambiguous
    std::vector<DiscoveredAdapter> claimants;  // all of node type 0 or 1, in answer order
};
LocalChoice ChooseLocalAdapter(const std::vector<DiscoveredAdapter>& found);

// The host's usable Ethernet adapters, as the library lists them.
std::vector<HostAdapter> ListHostAdapters();

// Throws CliFailure(kNoPermission), saying how to get the permission, when
// this process may not open raw packet sockets.
void CheckCapturePermission();

// Turns a command's status into success or a CliFailure: no confirmation is
// a time-out, the error confirmation and an unreadable answer a device error,
// a request too long to send a command-line error (only values the user
// gives can make one that long).
// request names the request in the message ("station information").
void CheckStatus(int32_t status, const tS_APL2C_ERROR_CNF& error, const std::string& device,
                 const std::string& request);

class AdapterLink {
public:
    // Checks the permission, chooses the host adapter (--iface, or the only
    // one on which an adapter answers discovery) and runs discovery on it.
    explicit AdapterLink(const CliOptions& options);
    ~AdapterLink();
    AdapterLink(const AdapterLink&) = delete;
    AdapterLink& operator=(const AdapterLink&) = delete;

    const HostAdapter& Host() const { return m_Host; }
    const std::vector<DiscoveredAdapter>& Discovered() const { return m_Discovered; }
    // Throws CliFailure(kAmbiguousLocal), naming the claimants, when several
    // adapters claim to be local.
    const std::string& LocalMac() const;
    // False for every adapter when local is ambiguous; never throws.
    bool IsLocal(const std::string& mac) const { return m_Local.local && m_Local.local->mac == mac; }
    std::string MacOf(const DeviceArgument& device) const { return device.mac ? *device.mac : LocalMac(); }
    // The message version for deviceMac: --mmv, else the one the local
    // adapter reported. When local is ambiguous: the one deviceMac itself
    // reported in discovery, else the one all claimants agree on; throws
    // CliFailure(kAmbiguousLocal) when they do not agree.
    unsigned MmvFor(const std::string& deviceMac) const;

    // Addresses every later command to deviceMac, with the message keys of
    // devicePassword (--dpw or the default one when not given).
    void Open(const std::string& deviceMac, const std::optional<std::string>& devicePassword);

private:
    const CliOptions& m_Options;
    HostAdapter m_Host;
    std::vector<DiscoveredAdapter> m_Discovered;
    LocalChoice m_Local;
    bool m_LibraryStarted = false;
};

}  // namespace plccli
