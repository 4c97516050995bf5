/*
 * Binds a SimNetwork and the library's driver object into one test session. The constructor starts
 * the simulator, then moves the calling thread into the host namespace and saves the global
 * MMV_used. Open changes that global and builds the driver, and the destructor undoes these steps
 * in reverse.
 */
#include "support/sim_session.h"

#include <cctype>

#include "n2/plcmgmt_object.h"
#include "n2/protocol_packet.h"

namespace plctest {

namespace {

// A bare file name is one of the shipped scenarios; a path is relative to
// the source tree.
std::string ScenarioPath(const std::string& scenario) {
    // "two_adapters.json" becomes tools/plcsim/scenarios/two_adapters.json, while
    // "tests/n2/data/transport.json" holds a slash and is used as given.
    if (scenario.find('/') != std::string::npos)
        return SourcePath(scenario);
    return SourcePath("tools/plcsim/scenarios/" + scenario);
}

}  // namespace

SimSession::SimSession(const std::string& scenario, const std::vector<std::string>& plcsimArguments)
    : m_Network(std::make_unique<SimNetwork>(ScenarioPath(scenario), plcsimArguments)),
      m_HostNamespace(std::make_unique<ScopedNamespace>(m_Network->HostNamespace())),
      m_SavedMmv(MMV_used) {}

SimSession::~SimSession() {
    // The driver is destroyed first, while the thread is still in the host namespace and the
    // simulator still runs.
    Close();
    MMV_used = m_SavedMmv;
    // The thread leaves the namespace before SimNetwork removes it; the explicit resets fix this
    // order.
    m_HostNamespace.reset();
    m_Network.reset();
}

bool SimSession::Open(const std::string& station, const std::string& devicePassword, unsigned char mmv) {
    // MMV_used is a process-wide global, set before the driver object is built.
    MMV_used = mmv;
    PlcmgmtObject* driver = PlcmgmtObject::GetInstance(HostInterface().c_str());
    return driver->setL2Endpoint(station.c_str(), devicePassword.c_str(), false);
}

void SimSession::Close() {
    PlcmgmtObject::Destroy();
}

std::vector<nlohmann::json> SimSession::Requests(unsigned short mmtype) const {
    return m_Network->ReadRequests(mmtype);
}

std::string SimSession::LastPayload(unsigned short mmtype) const {
    const auto requests = Requests(mmtype);
    if (requests.empty())
        return "";
    return SpacedHex(requests.back().value("payload", ""));
}

std::string SpacedHex(const std::string& compactHex) {
    std::string spaced;
    // Takes characters in pairs; an odd trailing character is dropped, so "5c0" gives "5C" and an
    // empty string gives an empty one.
    for (size_t i = 0; i + 1 < compactHex.size(); i += 2) {
        if (!spaced.empty())
            spaced += ' ';
        spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(compactHex[i])));
        spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(compactHex[i + 1])));
    }
    return spaced;
}

}  // namespace plctest
