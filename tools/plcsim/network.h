#pragma once

#include <cstdint>
#include <vector>

#include "adapter.h"
#include "link_rates.h"
#include "scenario.h"

namespace plcsim {

// Another adapter as one adapter sees it across the power line.
struct TPeer {
    TAdapter* adapter = nullptr;
    uint16_t txMbps = 0;  // from the asking adapter to the peer
    uint16_t rxMbps = 0;  // from the peer to the asking adapter
};

// All simulated adapters and the links between them.
class TNetwork {
public:
    TNetwork(const TScenario& scenario, uint64_t seed);

    std::vector<TAdapter>& Adapters() { return m_Adapters; }
    TAdapter* FindAdapter(const TMac& mac);

    // Linked adapters that are not restarting and share the asking adapter's
    // network key (only they form one power-line network with it), with the
    // rates at nowUs.
    std::vector<TPeer> PeersOf(const TAdapter& adapter, uint64_t nowUs);
    // Linked adapters whatever their network key (what a station hears).
    std::vector<TPeer> AudiblePeersOf(const TAdapter& adapter, uint64_t nowUs);

private:
    std::vector<TAdapter> m_Adapters;
    std::vector<TLinkRates> m_Links;
};

}  // namespace plcsim
