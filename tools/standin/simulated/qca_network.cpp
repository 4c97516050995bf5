/*
 * Answers the simulated tools' questions about a scenario's network: which adapter sits behind the
 * computer, where an adapter is in the list, which adapters one adapter hears and at what rates,
 * and whether a message reaches a target. Reach is one hop only: IsReachable accepts the local
 * adapter itself or one of its stations from StationsOf.
 */
#include "qca_network.h"

namespace qcasim {

using plcsim::TAdapterConfig;
using plcsim::TScenario;

// With several adapters marked local, the first in the list wins.
const TAdapterConfig* FindLocalAdapter(const TScenario& scenario) {
    for (const TAdapterConfig& adapter : scenario.adapters) {
        if (adapter.local)
            return &adapter;
    }
    return nullptr;
}

std::optional<size_t> FindAdapterIndex(const TScenario& scenario, const plcsim::TMac& mac) {
    for (size_t i = 0; i < scenario.adapters.size(); ++i) {
        if (scenario.adapters[i].mac == mac)
            return i;
    }
    return std::nullopt;
}

std::vector<TStation> StationsOf(const TScenario& scenario, const TAdapterConfig& adapter) {
    std::vector<TStation> stations;
    for (const TAdapterConfig& other : scenario.adapters) {
        // Skips the adapter itself and every adapter with another network key; two links between
        // the same pair give two stations.
        if (other.mac == adapter.mac || other.nmk != adapter.nmk)
            continue;
        for (const plcsim::TLinkConfig& link : scenario.links) {
            // A link counts in either direction; when the asking adapter is b, the rates swap so
            // txMbps stays its own sending rate.
            if (link.a == adapter.mac && link.b == other.mac)
                stations.push_back({&other, link.aToBMbps, link.bToAMbps});
            else if (link.b == adapter.mac && link.a == other.mac)
                stations.push_back({&other, link.bToAMbps, link.aToBMbps});
        }
    }
    return stations;
}

bool IsReachable(const TScenario& scenario, const TAdapterConfig& target) {
    const TAdapterConfig* local = FindLocalAdapter(scenario);
    if (local == nullptr)
        return false;
    if (local->mac == target.mac)
        return true;
    for (const TStation& station : StationsOf(scenario, *local)) {
        if (station.adapter->mac == target.mac)
            return true;
    }
    return false;
}

}  // namespace qcasim
