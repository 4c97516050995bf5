#pragma once

// What the tests of the key, parameter and QoS commands share: payloads as
// byte vectors, decoders run over exactly the payload's bytes, the MMV the
// decoders judge answers by, and a simulated network built from a scenario
// written by the test itself.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "n2/octet_stream.h"
#include "n2/plcmgmt_object.h"
#include "n2/wire_reader.h"
#include "n3/payload_decoding.h"
#include "plcmgmt/types.h"
#include "support/sim_network.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"
#include "support/test_network.h"

namespace keyparamtest {

using n3test::Bytes;
using n3test::DecodePayload;

inline Bytes BytesOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

// "5C 00 02", as SimSession::LastPayload gives request payloads.
inline std::string SpacedHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// A request payload as plcsim logged it is the expected one: exactly under
// MMV 1, followed only by the zero padding of a short frame under MMV 2.
inline ::testing::AssertionResult IsSentPayload(const std::string& logged, const std::string& expected) {
    if (logged == expected)
        return ::testing::AssertionSuccess();
    const std::string head = expected + " ";
    bool padded = logged.compare(0, head.size(), head) == 0;
    for (size_t i = head.size(); padded && i < logged.size(); i += 3)
        padded = logged.compare(i, 2, "00") == 0;
    if (padded)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent " << logged << "\n   expected " << expected;
}

// The payload of the n-th request (from 1) of mmtype that plcsim logged, as
// spaced hex. plcsim may write its log line only after the answer has left,
// so the log is read again for a while until that request is in it.
template <typename Session>
std::string SentPayload(const Session& session, unsigned short mmtype, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const std::vector<nlohmann::json> requests = session.Requests(mmtype);
        if (requests.size() >= n)
            return plctest::SpacedHex(requests[n - 1].value("payload", ""));
        if (std::chrono::steady_clock::now() > deadline)
            return "(only " + std::to_string(requests.size()) + " requests logged)";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// MMV_used for one test; the answers' acceptable length depends on it.
class ScopedMmv {
public:
    explicit ScopedMmv(unsigned char mmv) : m_Saved(MMV_used) { MMV_used = mmv; }
    ~ScopedMmv() { MMV_used = m_Saved; }
    ScopedMmv(const ScopedMmv&) = delete;
    ScopedMmv& operator=(const ScopedMmv&) = delete;

private:
    unsigned char m_Saved;
};

// plcsim with a scenario given as JSON text, the test thread in the host
// namespace and the library opened towards station with MMV 2. Torn down
// like plctest::SimSession.
class ScenarioSession {
public:
    ScenarioSession(const std::string& scenarioJson, const std::string& station, const std::string& devicePassword)
        : m_Mmv(2) {
        {
            std::ofstream file(m_Directory.File("scenario.json"));
            file << scenarioJson;
        }
        m_Network = std::make_unique<plctest::SimNetwork>(m_Directory.File("scenario.json"));
        m_HostNamespace = std::make_unique<plctest::ScopedNamespace>(m_Network->HostNamespace());
        PlcmgmtObject* driver = PlcmgmtObject::GetInstance(m_Network->HostInterface().c_str());
        m_Opened = driver->setL2Endpoint(station.c_str(), devicePassword.c_str(), false);
    }
    ~ScenarioSession() {
        PlcmgmtObject::Destroy();
        m_HostNamespace.reset();
        m_Network.reset();
    }
    ScenarioSession(const ScenarioSession&) = delete;
    ScenarioSession& operator=(const ScenarioSession&) = delete;

    bool Opened() const { return m_Opened; }
    const plctest::SimNetwork& Network() const { return *m_Network; }

    std::vector<nlohmann::json> Requests(unsigned short mmtype) const { return m_Network->ReadRequests(mmtype); }

private:
    plctest::TempDir m_Directory;
    ScopedMmv m_Mmv;
    std::unique_ptr<plctest::SimNetwork> m_Network;
    std::unique_ptr<plctest::ScopedNamespace> m_HostNamespace;
    bool m_Opened = false;
};

}  // namespace keyparamtest
