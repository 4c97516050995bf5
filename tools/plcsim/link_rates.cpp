/*
 * Advances per-link PHY rates by a seeded bounded random walk, taking one step for each whole
 * interval elapsed.
 */
#include "link_rates.h"

#include <algorithm>

namespace plcsim {

TLinkRates::TLinkRates(const TLinkConfig& config, uint64_t seed)
    : m_Config(config), m_Random(seed), m_AToB(config.aToBMbps), m_BToA(config.bToAMbps) {}

uint16_t TLinkRates::Step(uint16_t rate) {
    const TRateWalkConfig& walk = *m_Config.walk;
    // For example, rate 100, step 5 and bounds 50 to 120 give 95 to 105; at 118 the result is
    // clamped to at most 120.
    std::uniform_int_distribution<int> delta(-int(walk.stepMbps), int(walk.stepMbps));
    const int next = std::clamp(int(rate) + delta(m_Random), int(walk.minMbps), int(walk.maxMbps));
    return static_cast<uint16_t>(next);
}

std::pair<uint16_t, uint16_t> TLinkRates::RatesAt(uint64_t elapsedUs) {
    if (m_Config.walk) {
        // With a 500 ms interval, 1700000 us makes 3 steps due. Both directions draw from the one
        // generator in turn, first to second first, which fixes the sequence for a seed.
        const uint64_t due = elapsedUs / (uint64_t(m_Config.walk->intervalMs) * 1000);
        for (; m_StepsTaken < due; ++m_StepsTaken) {
            m_AToB = Step(m_AToB);
            m_BToA = Step(m_BToA);
        }
    }
    return {m_AToB, m_BToA};
}

}  // namespace plcsim
