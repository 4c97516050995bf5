#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "scenario.h"

namespace qcasim {

// A station as one adapter hears it: the link's rates from that adapter's side.
struct TStation {
    const plcsim::TAdapterConfig* adapter = nullptr;
    uint16_t txMbps = 0;  // from the asking adapter to the station
    uint16_t rxMbps = 0;  // from the station to the asking adapter
};

// The adapter behind the Ethernet adapter ("local": true); nullptr if none.
const plcsim::TAdapterConfig* FindLocalAdapter(const plcsim::TScenario& scenario);
// Place of the adapter with this address in the scenario's list.
std::optional<size_t> FindAdapterIndex(const plcsim::TScenario& scenario, const plcsim::TMac& mac);

// Linked adapters with the same network key, in the order of the scenario's
// adapters. The tools take the links' starting rates: they run once and have
// no clock of the network's own.
std::vector<TStation> StationsOf(const plcsim::TScenario& scenario, const plcsim::TAdapterConfig& adapter);

// Whether a message from the computer reaches `target`: it is the local
// adapter, or a station in the local adapter's network.
bool IsReachable(const plcsim::TScenario& scenario, const plcsim::TAdapterConfig& target);

}  // namespace qcasim
