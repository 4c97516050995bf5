/*
 * Builds a simulated adapter from its scenario entry, deriving its three keys once in the
 * constructor, and lets the run reset its state to the scenario's values or replace its network
 * key and NID.
 */
#include "adapter.h"

namespace plcsim {

TAdapter::TAdapter(TAdapterConfig config) : m_Config(std::move(config)) {
    m_DeviceAccessKey = DeriveDak(m_Config.devicePassword, m_Config.legacyKeys);
    m_DeviceMessageKey = DeriveMessageKey(m_DeviceAccessKey, m_Config.legacyKeys);
    m_DefaultMessageKey = DeriveMessageKey(DeriveDak(kDefaultDevicePassword, m_Config.legacyKeys), m_Config.legacyKeys);
    // Called last, so the state starts from the scenario's NMK, NID and parameters.
    RestoreFactorySettings();
}

void TAdapter::RestoreFactorySettings() {
    m_State.nmk = m_Config.nmk;
    m_State.nid = DeriveNid(m_Config.nmk, m_Config.securityLevel);
    m_State.parameters = m_Config.parameters;
    m_State.headerParameters = m_Config.headerParameters;
}

void TAdapter::SetNetworkKey(const TKey16& nmk, const TNid& nid) {
    m_State.nmk = nmk;
    m_State.nid = nid;
}

}  // namespace plcsim
