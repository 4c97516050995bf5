/*
 * Finds the path from this host to the power-line adapters for one command-line run. The
 * constructor checks raw-socket permission and lists the host's Ethernet adapters through the
 * management library. It picks one, either the --iface name or MAC or the only adapter on which
 * discovery is answered, and keeps the answers from it. ChooseLocalAdapter decides which answer is
 * "local", and LocalMac and MmvFor read that choice, throwing CliFailure when it is ambiguous.
 * Open starts the library on the chosen interface the first time it is called, sets the message
 * version and addresses the device; the destructor closes the library only when Open started it.
 */
#include "adapter_link.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exit_codes.h"
#include "text_values.h"

namespace plccli {

namespace {

// Node types 0 and 1 are the KRLN adapters, and say they are the one on
// this host's Ethernet.
bool IsKrlnNode(uint32_t nodeType) {
    return nodeType == 0 || nodeType == 1;
}

// Copies the library's linked list of answers into values and frees it, so nothing returned points
// into library memory; a missing info text becomes an empty string.
std::vector<DiscoveredAdapter> Discover(const HostAdapter& host, unsigned discoveryMs) {
    std::vector<DiscoveredAdapter> found;
    ts_corvo_node* nodes = plcmgmt_discovery(host.mac.c_str(), discoveryMs);
    for (const ts_corvo_node* node = nodes; node != nullptr; node = node->next)
        found.push_back({MacText(node->mac), node->node_type, node->mmv, node->info ? node->info : ""});
    plcmgmt_freediscoveryinfo(nodes);
    return found;
}

// A flood of claimants would make a message of kilobytes; the first few say
// enough.
constexpr size_t kClaimantsNamed = 8;

// "A, B, ..." (or "A with MMV 1, ...") for a message that refuses to choose.
std::string ClaimantList(const std::vector<DiscoveredAdapter>& claimants, bool withMmv) {
    // Example: ten claimants A to J without MMV give "A, B, C, D, E, F, G, H and 2 more".
    std::string list;
    for (size_t i = 0; i < claimants.size() && i < kClaimantsNamed; ++i) {
        list += (list.empty() ? "" : ", ") + claimants[i].mac;
        if (withMmv)
            list += " with MMV " + std::to_string(claimants[i].mmv);
    }
    if (claimants.size() > kClaimantsNamed)
        list += " and " + std::to_string(claimants.size() - kClaimantsNamed) + " more";
    return list;
}

// The wanted text matches either the interface name, or, when the library accepts it as a MAC
// format, the host's MAC after normalising.
bool MatchesInterface(const HostAdapter& host, const std::string& wanted) {
    if (host.name == wanted)
        return true;
    return plcmgmt_checkMacAddrFormat(wanted.c_str()) == 1 && NormaliseMacText(wanted) == host.mac;
}

HostAdapter FindNamedHost(const std::vector<HostAdapter>& hosts, const std::string& wanted) {
    for (const HostAdapter& host : hosts)
        if (MatchesInterface(host, wanted))
            return host;
    // if_nametoindex returns 0 when no interface has that name, which separates an interface the
    // library did not list from a name that does not exist.
    const bool existsWithoutAddress = if_nametoindex(wanted.c_str()) != 0;
    throw CliFailure(ExitCode::kUnknownInterface,
                     existsWithoutAddress
                         ? "interface '" + wanted + "' has no Ethernet address usable for power-line management"
                         : "no Ethernet adapter named '" + wanted + "' on this host (plcmgmt adapters lists them)");
}

}  // namespace

// Example: answers of node types 2, 0, 3 give one claimant, the second answer, as local. Types 2,
// 3 give no claimant, and the last answer, type 3, becomes local. Types 0, 1 give two claimants
// and no local.
LocalChoice ChooseLocalAdapter(const std::vector<DiscoveredAdapter>& found) {
    LocalChoice choice;
    for (const DiscoveredAdapter& adapter : found)
        if (IsKrlnNode(adapter.nodeType))
            choice.claimants.push_back(adapter);
    if (choice.claimants.size() == 1)
        choice.local = choice.claimants.front();
    else if (choice.claimants.empty() && !found.empty())
        choice.local = found.back();
    return choice;
}

DeviceArgument ParseDeviceArgument(const std::string& text) {
    // "local" becomes an argument with no MAC, which MacOf resolves through LocalMac.
    if (text == "local")
        return {};
    return {NormaliseMacText(text)};
}

std::vector<HostAdapter> ListHostAdapters() {
    std::vector<HostAdapter> hosts;
    net_dev* devices = plcmgmt_findalldevs(1);
    for (const net_dev* device = devices; device != nullptr; device = device->next) {
        // Each device's addresses are copied before the whole list is freed below.
        HostAdapter host{device->index, device->name, device->mac, device->description, {}};
        for (const net_dev_address* address = device->addresses; address != nullptr; address = address->next)
            host.ipv4.push_back(address->address);
        hosts.push_back(host);
    }
    plcmgmt_freealldevs(devices);
    return hosts;
}

void CheckCapturePermission() {
    // Opening and closing a raw packet socket tests the permission before any library call, so a
    // missing capability is reported with its remedy.
    const int probe = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    if (probe >= 0) {
        close(probe);
        return;
    }
    // Only EPERM and EACCES count as missing permission; any other errno is a general failure with
    // its system text.
    if (errno == EPERM || errno == EACCES)
        throw CliFailure(ExitCode::kNoPermission,
                         "no permission to capture and send raw Ethernet frames: run plcmgmt as root, or grant it "
                         "the capabilities once with 'sudo setcap cap_net_raw,cap_net_admin+ep PATH-OF-plcmgmt'");
    throw CliFailure(ExitCode::kFailure,
                     std::string("cannot open a raw packet socket: ") + std::strerror(errno));
}

void CheckStatus(int32_t status, const tS_APL2C_ERROR_CNF& error, const std::string& device,
                 const std::string& request) {
    // Only a decoded answer returns; every other status throws, with an exit code chosen by its
    // kind.
    switch (status) {
    case PLCMGMT_STATUS_DECODED:
        return;
    case PLCMGMT_STATUS_NO_CONFIRMATION:
        throw CliFailure(ExitCode::kTimeout,
                         "time-out: " + device + " did not answer the " + request + " request");
    case PLCMGMT_STATUS_REQUEST_TOO_LONG:
        throw CliFailure(ExitCode::kUsage, "the " + request + " request to " + device +
                                               " is too long: it would need more than 16 fragments; nothing was sent");
    case PLCMGMT_STATUS_ERROR_CNF:
        throw CliFailure(ExitCode::kDeviceError,
                         device + " refused the " + request + " request with an error confirmation (code " +
                             std::to_string(error.error_code) + ", subcode " + std::to_string(error.error_subcode) +
                             ", argument " + HexWord(error.error_argument, 4) + ")");
    default:
        throw CliFailure(ExitCode::kDeviceError,
                         device + " answered the " + request + " request with an unexpected or malformed message");
    }
}

AdapterLink::AdapterLink(const CliOptions& options) : m_Options(options) {
    CheckCapturePermission();
    const std::vector<HostAdapter> hosts = ListHostAdapters();
    // With --iface, only that host adapter is tried, and no answer there is a failure of its own.
    if (!options.iface.empty()) {
        m_Host = FindNamedHost(hosts, options.iface);
        m_Discovered = Discover(m_Host, options.discoveryMs);
        if (m_Discovered.empty())
            throw CliFailure(ExitCode::kNoAdapter, "no power-line adapter answered discovery on " + m_Host.name +
                                                       " within " + std::to_string(options.discoveryMs) + " ms");
    } else {
        std::vector<std::string> answering;
        // Without --iface, discovery runs on each host adapter in turn, each for up to
        // discoveryMs. Example: three adapters at 500 ms can take 1.5 s in total.
        for (const HostAdapter& host : hosts) {
            std::vector<DiscoveredAdapter> found = Discover(host, options.discoveryMs);
            if (found.empty())
                continue;
            answering.push_back(host.name);
            // The last adapter that answered is kept, but more than one answering throws below, so
            // the kept one is the only one.
            m_Host = host;
            m_Discovered = std::move(found);
        }
        if (answering.empty())
            throw CliFailure(ExitCode::kNoAdapter,
                             "no power-line adapter answered discovery on any of the " + std::to_string(hosts.size()) +
                                 " Ethernet adapters within " + std::to_string(options.discoveryMs) +
                                 " ms (choose one with --iface)");
        if (answering.size() > 1) {
            std::string names;
            for (const std::string& name : answering)
                names += (names.empty() ? "" : ", ") + name;
            throw CliFailure(ExitCode::kUnknownInterface,
                             "power-line adapters answer on several Ethernet adapters (" + names +
                                 "): choose one with --iface");
        }
    }
    // The local choice is made from the answers of the chosen host adapter only.
    m_Local = ChooseLocalAdapter(m_Discovered);
}

const std::string& AdapterLink::LocalMac() const {
    if (!m_Local.local)
        throw CliFailure(ExitCode::kAmbiguousLocal,
                         "'local' is ambiguous: " + std::to_string(m_Local.claimants.size()) + " adapters on " +
                             m_Host.name + " claim to be the local one (" + ClaimantList(m_Local.claimants, false) +
                             "); name the adapter by its MAC address");
    return m_Local.local->mac;
}

unsigned AdapterLink::MmvFor(const std::string& deviceMac) const {
    // --mmv overrides every discovered version.
    if (m_Options.mmv)
        return *m_Options.mmv;
    if (m_Local.local)
        return m_Local.local->mmv;
    // Reached only when local is absent; the device's own discovery answer gives its version.
    for (const DiscoveredAdapter& adapter : m_Discovered)
        if (adapter.mac == deviceMac)
            return adapter.mmv;
    // Claimants cannot be empty here: the constructor refuses empty discovery, and with answers
    // but no claimants ChooseLocalAdapter always sets local.
    const unsigned agreed = m_Local.claimants.front().mmv;
    for (const DiscoveredAdapter& claimant : m_Local.claimants)
        if (claimant.mmv != agreed)
            throw CliFailure(ExitCode::kAmbiguousLocal,
                             "no message version for " + deviceMac + ": the adapters that claim to be the local one "
                             "report different ones (" + ClaimantList(m_Local.claimants, true) + "); give --mmv");
    return agreed;
}

AdapterLink::~AdapterLink() {
    // A link that never opened a device leaves the library alone.
    if (m_LibraryStarted)
        plcmgmt_close();
}

void AdapterLink::Open(const std::string& deviceMac, const std::optional<std::string>& devicePassword) {
    if (!m_LibraryStarted) {
        // The library starts once per link, on the first Open; later calls reuse it.
        if (plcmgmt_ini_iface(m_Host.name.c_str()) == nullptr)
            throw CliFailure(ExitCode::kFailure, "the library could not start capturing on " + m_Host.name);
        m_LibraryStarted = true;
    }
    // The version is set before every open because, when local is ambiguous, it can differ per
    // device; the cast keeps only the low 8 bits.
    plcmgmt_set_mmv(static_cast<uint8_t>(MmvFor(deviceMac)));
    const std::string password = devicePassword ? *devicePassword : kDefaultDevicePassword;
    // Both open functions take the same arguments; the legacyKeys option selects the legacy one.
    const auto open = m_Options.legacyKeys ? plcmgmt_open_by_devicename_Legacy : plcmgmt_open_by_devicename;
    // Any result other than 1 counts as failure.
    if (open(m_Host.name.c_str(), deviceMac.c_str(), password.c_str()) != 1)
        throw CliFailure(ExitCode::kFailure, "the library could not address " + deviceMac + " through " + m_Host.name);
}

}  // namespace plccli
