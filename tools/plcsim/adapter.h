#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "key_derivation.h"
#include "scenario.h"

namespace plcsim {

// Firmware image being received: its kind name and the blocks by number. A
// retransmitted block replaces the earlier copy.
struct TUpgradeSession {
    std::string kind;
    std::map<uint16_t, TBytes> blocks;
};

// What an adapter has learnt or been told during the run.
struct TAdapterState {
    TKey16 nmk{};
    TNid nid{};
    TParameterStore parameters;
    std::map<uint32_t, uint32_t> headerParameters;
    // Until then (microseconds on the simulator's clock) the adapter is
    // restarting and answers nothing.
    uint64_t silentUntilUs = 0;
    std::optional<TUpgradeSession> upgrade;
    // FMSN of the last fragmented message sent.
    uint8_t lastFmsn = 0;
    uint8_t channelMonitorSequence = 0;
    unsigned parameterWrites = 0;  // single-parameter writes received
    uint64_t requestsAnswered = 0;
    uint64_t framesSent = 0;
};

// One simulated adapter: its scenario entry, the keys derived from it once
// (key derivation costs milliseconds, far more than an answer may), and its
// run-time state.
class TAdapter {
public:
    explicit TAdapter(TAdapterConfig config);

    const TAdapterConfig& Config() const { return m_Config; }
    const TMac& Mac() const { return m_Config.mac; }
    bool IsLocal() const { return m_Config.local; }
    bool IsQca() const { return m_Config.family == EFamily::QCA; }

    // HomePlug AV device access key of the adapter's own device password.
    const TKey16& DeviceAccessKey() const { return m_DeviceAccessKey; }
    // Message keys of the adapter's own device password and of the default one.
    const TKey16& DeviceMessageKey() const { return m_DeviceMessageKey; }
    const TKey16& DefaultMessageKey() const { return m_DefaultMessageKey; }

    TAdapterState& State() { return m_State; }
    const TAdapterState& State() const { return m_State; }

    bool IsSilent(uint64_t nowUs) const { return nowUs < m_State.silentUntilUs; }
    // Back to the scenario's values: keys, parameters, header parameters.
    void RestoreFactorySettings();
    // New network key; the NID follows from it unless one is given.
    void SetNetworkKey(const TKey16& nmk, const TNid& nid);

private:
    TAdapterConfig m_Config;
    TKey16 m_DeviceAccessKey{};
    TKey16 m_DeviceMessageKey{};
    TKey16 m_DefaultMessageKey{};
    TAdapterState m_State;
};

}  // namespace plcsim
