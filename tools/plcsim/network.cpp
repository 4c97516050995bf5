/*
 * Builds the adapters and per-link rate walkers from a scenario, and tells one adapter which
 * linked adapters it hears and at what rate in each direction.
 */
#include "network.h"

namespace plcsim {

// Seed 7 gives links 0 and 1 the seeds 7000021 and 7000022; for large seeds the product wraps
// modulo 2 to the 64.
TNetwork::TNetwork(const TScenario& scenario, uint64_t seed) {
    // Reserving first keeps the vector from reallocating while the adapters are emplaced.
    m_Adapters.reserve(scenario.adapters.size());
    for (const TAdapterConfig& config : scenario.adapters)
        m_Adapters.emplace_back(config);
    // Each link walks with its own generator so that adding a link does not
    // change the walk of the others.
    for (size_t i = 0; i < scenario.links.size(); ++i)
        m_Links.emplace_back(scenario.links[i], seed * 1000003u + i);
}

TAdapter* TNetwork::FindAdapter(const TMac& mac) {
    for (TAdapter& adapter : m_Adapters) {
        if (adapter.Mac() == mac)
            return &adapter;
    }
    return nullptr;
}

std::vector<TPeer> TNetwork::AudiblePeersOf(const TAdapter& adapter, uint64_t nowUs) {
    std::vector<TPeer> peers;
    for (TLinkRates& link : m_Links) {
        const TLinkConfig& config = link.Config();
        const bool isFirst = config.a == adapter.Mac();
        if (!isFirst && config.b != adapter.Mac())
            continue;
        TAdapter* other = FindAdapter(isFirst ? config.b : config.a);
        // A link whose other end names no adapter, or whose other adapter is silent at nowUs, adds
        // no peer.
        if (other == nullptr || other->IsSilent(nowUs))
            continue;
        const auto [aToB, bToA] = link.RatesAt(nowUs);
        // Rates are swapped when the asking adapter is the link's second end, so txMbps always
        // runs from it to the peer.
        peers.push_back(TPeer{other, isFirst ? aToB : bToA, isFirst ? bToA : aToB});
    }
    return peers;
}

std::vector<TPeer> TNetwork::PeersOf(const TAdapter& adapter, uint64_t nowUs) {
    std::vector<TPeer> peers = AudiblePeersOf(adapter, nowUs);
    std::erase_if(peers, [&adapter](const TPeer& peer) { return peer.adapter->State().nmk != adapter.State().nmk; });
    return peers;
}

}  // namespace plcsim
