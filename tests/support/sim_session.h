#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "support/sim_network.h"
#include "support/test_network.h"

namespace plctest {

// The library on the host side of a simulated network: plcsim runs with a
// scenario in namespaces of its own, the test thread moves into the host
// namespace (threads the library starts inherit it), and Open() builds the
// driver object on the host interface towards one adapter. The destructor
// closes the library, restores MMV_used, leaves the namespace and stops the
// simulator, also when the test failed.
class SimSession {
public:
    // The device password the library uses towards adapters whose own one
    // it does not know.
    static constexpr const char* kDefaultDevicePassword = "WQEMTRAZKHBNUVYD";

    // scenario: a file name in tools/plcsim/scenarios/, or a path relative
    // to the source tree (tests/n2/data/transport.json).
    explicit SimSession(const std::string& scenario = "two_adapters.json",
                        const std::vector<std::string>& plcsimArguments = {});
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    SimNetwork& Network() { return *m_Network; }
    const std::string& HostInterface() const { return m_Network->HostInterface(); }
    const std::string& HostMac() const { return m_Network->HostMac(); }

    // Sets MMV_used and opens the library towards station ("AA:BB:..") with
    // the device password; true when the open call accepted it.
    bool Open(const std::string& station, const std::string& devicePassword = kDefaultDevicePassword,
              unsigned char mmv = 2);
    // Destroys the driver object (joining its threads); the network stays.
    void Close();

    // The requests plcsim decoded so far with this MMTYPE, oldest first.
    std::vector<nlohmann::json> Requests(unsigned short mmtype) const;
    // Payload bytes of the last such request, as upper-case spaced hex
    // ("5C 00 02"); empty when there was none.
    std::string LastPayload(unsigned short mmtype) const;

private:
    std::unique_ptr<SimNetwork> m_Network;
    std::unique_ptr<ScopedNamespace> m_HostNamespace;
    unsigned char m_SavedMmv;
};

// "5c0002" -> "5C 00 02"
std::string SpacedHex(const std::string& compactHex);

}  // namespace plctest
