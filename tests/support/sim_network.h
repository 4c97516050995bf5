#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_network.h"

namespace plctest {

// A test network with plcsim running on its simulated side. The constructor
// creates the namespaces, starts plcsim in the simulated namespace on the sim
// end of the veth pair, with --log, --pcap and --upgrade-dir in a fresh
// temporary directory, and returns once plcsim reported "ready" (its socket is
// bound, so no frame the test sends afterwards is missed). The destructor
// stops plcsim and removes the directory and the namespaces.
//
// scenario: path of the scenario file (SourcePath("tools/plcsim/scenarios/...")
// for the shipped ones); extraArguments: further options, e.g. {"--drop",
// "0.2", "--seed", "7"}. Throws std::runtime_error when plcsim cannot start,
// with its error output in the message.
class SimNetwork {
public:
    explicit SimNetwork(const std::string& scenario, const std::vector<std::string>& extraArguments = {});
    ~SimNetwork();
    SimNetwork(const SimNetwork&) = delete;
    SimNetwork& operator=(const SimNetwork&) = delete;

    const TestNetwork& Network() const { return m_Network; }
    const std::string& HostNamespace() const { return m_Network.HostNamespace(); }
    const std::string& HostInterface() const { return m_Network.HostInterface(); }
    const std::string& HostMac() const { return m_Network.HostMac(); }

    std::string LogPath() const { return m_Directory.File("plcsim.log"); }
    std::string PcapPath() const { return m_Directory.File("plcsim.pcap"); }
    std::string UpgradeDir() const { return m_Directory.File("upgrade"); }

    // Every line of the log so far, parsed ("event" is "request", "dropped",
    // "fault" or "upgrade_image"). A request's lines are in the file before
    // its answer leaves plcsim.
    std::vector<nlohmann::json> ReadLog() const;
    // Only the "request" lines.
    std::vector<nlohmann::json> ReadRequests() const;
    // Only the "request" lines of one message type, oldest first.
    std::vector<nlohmann::json> ReadRequests(unsigned short mmtype) const;

    // Sends SIGTERM and waits for plcsim to end (images still being received
    // are written then); returns its exit status, or -1 when it had to be
    // killed. Safe to call twice; the destructor calls it.
    int Stop();

private:
    void WaitUntilReady();

    TestNetwork m_Network;
    TempDir m_Directory;
    pid_t m_Pid = -1;
    int m_ExitStatus = -1;
    int m_StdoutPipe = -1;
};

// A raw socket on the host end of a SimNetwork, for tests that speak to the
// simulator with hand-made frames. It sees every frame arriving on the host
// interface, whatever its EtherType, and never its own.
class HostRawSocket {
public:
    // receiveTimeoutMs only guards against a hang when an answer never comes.
    explicit HostRawSocket(const SimNetwork& network, int receiveTimeoutMs = 2000);
    ~HostRawSocket();
    HostRawSocket(const HostRawSocket&) = delete;
    HostRawSocket& operator=(const HostRawSocket&) = delete;

    // False when the kernel did not take the whole frame.
    bool Send(const std::vector<uint8_t>& frame);
    // The next frame that arrived; empty after the time-out.
    std::vector<uint8_t> Receive();

private:
    int m_Socket = -1;
};

}  // namespace plctest
