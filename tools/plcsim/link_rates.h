#pragma once

#include <cstdint>
#include <random>
#include <utility>

#include "scenario.h"

namespace plcsim {

// PHY rates of one link over time. With a random walk each direction moves by
// up to the step, clamped to the bounds, once per interval since the start of
// the run. The value at a time depends only on the seed and that time, not on
// how often it was asked for, so runs with the same seed agree.
class TLinkRates {
public:
    TLinkRates(const TLinkConfig& config, uint64_t seed);

    const TLinkConfig& Config() const { return m_Config; }
    // (first to second, second to first) in Mbit/s at elapsedUs since start.
    std::pair<uint16_t, uint16_t> RatesAt(uint64_t elapsedUs);

private:
    uint16_t Step(uint16_t rate);

    TLinkConfig m_Config;
    std::mt19937_64 m_Random;
    uint64_t m_StepsTaken = 0;
    uint16_t m_AToB;
    uint16_t m_BToA;
};

}  // namespace plcsim
