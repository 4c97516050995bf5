/*
 * Checks the link-rate model: a link without a walk keeps its configured pair of rates over an
 * hour, and a walking link stays within its bounds and gives the same rates for a given time,
 * however often it was asked before.
 */
#include "link_rates.h"

#include <gtest/gtest.h>

namespace plcsim {
namespace {

// The start rates of 300 and 200 Mbps lie inside the walk's bound of 180 to 320 Mbps.
TLinkConfig WalkingLink() {
    TLinkConfig config;
    config.aToBMbps = 300;
    config.bToAMbps = 200;
    config.walk = TRateWalkConfig{.stepMbps = 50, .intervalMs = 10, .minMbps = 180, .maxMbps = 320};
    return config;
}

TEST(LinkRatesTest, FixedLinkKeepsItsRates) {
    TLinkConfig config = WalkingLink();
    config.walk.reset();
    TLinkRates rates(config, 1);
    EXPECT_EQ(rates.RatesAt(0), (std::pair<uint16_t, uint16_t>{300, 200}));
    EXPECT_EQ(rates.RatesAt(3'600'000'000ull), (std::pair<uint16_t, uint16_t>{300, 200}));
}

// A run reproduces its rates whatever the host asked in between.
TEST(LinkRatesTest, WalkStaysInBoundsAndDependsOnlyOnTime) {
    TLinkRates often(WalkingLink(), 5);
    TLinkRates seldom(WalkingLink(), 5);
    bool moved = false;
    for (uint64_t ms = 0; ms <= 2000; ++ms) {
        const auto [out, in] = often.RatesAt(ms * 1000);
        EXPECT_GE(out, 180);
        EXPECT_LE(out, 320);
        EXPECT_GE(in, 180);
        EXPECT_LE(in, 320);
        moved = moved || out != 300;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(seldom.RatesAt(2'000'000), often.RatesAt(2'000'000));
}

}  // namespace
}  // namespace plcsim
