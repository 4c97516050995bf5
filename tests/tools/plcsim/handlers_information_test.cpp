#include <gtest/gtest.h>

#include "host_side.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kA = Mac("02:00:00:00:00:0A");
const TMac kB = Mac("02:00:00:00:00:0B");
const TMac kC = Mac("02:00:00:00:00:0C");

// C is linked to A but keeps another network key: it is not in A's network.
const char* const kScenario = R"({
  "adapters": [
    {"name": "A", "mac": "02:00:00:00:00:0A", "device_password": "A-DPW", "local": true,
     "station_info": {"chip_id": "0x017F024E", "firmware_version": "3.1.4",
                      "info_words": [1, 2, 3, 4, 5, 6, 7, 8], "entries": [{"id": 9, "value": "0x01020304"}],
                      "text": "AB", "info_bytes": [10, 11]},
     "capabilities": {"band": 2},
     "bridge": {"tei": 5, "stations": ["02:00:00:00:00:F1"]}},
    {"name": "B", "mac": "02:00:00:00:00:0B", "device_password": "B-DPW", "capabilities": {"band": 1}},
    {"name": "C", "mac": "02:00:00:00:00:0C", "device_password": "C-DPW", "network_password": "elsewhere"}
  ],
  "links": [
    {"between": ["A", "B"], "mbps": [300, 250]},
    {"between": ["C", "A"], "mbps": [90, 100]}
  ]
})";

TEST(InformationHandlersTest, StationInfoFollowsItsLayout) {
    TSimBench bench(kScenario);
    const TBytes expected = Hex(
        "4e 02 7f 01"                                               // chip id
        "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00"  // info words 1-5
        "01 09 04 03 02 01"                                         // one entry: id 9, value
        "06 00 00 00"                                               // info word 6
        "02 41 42"                                                  // text "AB"
        "04 01 03 00"                                               // firmware 3.1.4
        "07 00 00 00 08 00 00 00"                                   // info words 7, 8
        "0a 0b");                                                   // info bytes
    const auto answer = bench.Ask(kA, 0xA04C, {});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->payload, expected);  // long enough to need no padding
}

TEST(InformationHandlersTest, StatisticsListTheNetworkOnly) {
    TSimBench bench(kScenario);
    // B with 300 out and 250 in, 11-bit fields little-endian; C is elsewhere.
    EXPECT_EQ(bench.Confirmation(kA, 0xA02C, TBytes(8, 0), 11), Hex("01 02 00 00 00 00 0b 2c 01 fa 00"));
    // From C's side the link reads the other way round; A is not in C's network.
    EXPECT_EQ(bench.Confirmation(kC, 0xA02C, TBytes(8, 0), 1), Hex("00"));

    // C joins A's network: now A lists it.
    TBytes setKey(bench.Simulator().Network().FindAdapter(kA)->State().nmk.begin(),
                  bench.Simulator().Network().FindAdapter(kA)->State().nmk.end());
    setKey.insert(setKey.end(), {0x00, 0x00});
    EXPECT_EQ(bench.Confirmation(kC, 0xA018, setKey, 1), Hex("00"));
    EXPECT_EQ(bench.Confirmation(kA, 0xA02C, TBytes(8, 0), 21),
              Hex("02 02 00 00 00 00 0b 2c 01 fa 00 02 00 00 00 00 0c 64 00 5a 00"));
}

TEST(InformationHandlersTest, CapabilityBlocksFollowTheBand) {
    TSimBench bench(kScenario);
    // Band 2: band, two versions, MAC, OUI, AV block (15), second block (13).
    const auto both = bench.Ask(kA, 0xA024, {});
    ASSERT_TRUE(both);
    EXPECT_EQ(TBytes(both->payload.begin(), both->payload.begin() + 12), Hex("02 01 00 02 00 00 00 00 0a 84 1f 00"));
    // Band 1: no HomePlug AV version and no AV block: 1 + 1 + 6 + 3 + 13 = 24.
    const auto second = bench.Ask(kB, 0xA024, {});
    ASSERT_TRUE(second);
    EXPECT_EQ(TBytes(second->payload.begin(), second->payload.begin() + 11), Hex("01 00 02 00 00 00 00 0b 84 1f 00"));
    EXPECT_EQ(TBytes(second->payload.begin() + 24, second->payload.end()), TBytes(37 - 24, 0x00));
}

TEST(InformationHandlersTest, BridgeInformation) {
    TSimBench bench(kScenario);
    EXPECT_EQ(bench.Confirmation(kA, 0xA03C, {}, 9), Hex("01 05 01 02 00 00 00 00 f1"));
    EXPECT_EQ(bench.Confirmation(kB, 0xA03C, {}, 2), Hex("00 00"));
}

// The standard messages travel under 0x88E1, their answers without OUI and
// without message id.
TEST(InformationHandlersTest, StandardAverageRatesUnder88E1) {
    TSimBench bench(kScenario);
    const TSimOutput out = bench.Send(HostRequest(kA, 2, 0x6048, {0x05}, kEtherTypeHomePlugAv));
    ASSERT_EQ(out.frames.size(), 1u);
    const TBytes& frame = out.frames[0].bytes;
    EXPECT_EQ(TBytes(frame.begin() + 12, frame.begin() + 28),
              Hex("88 e1 02 49 60 00 00"
                  "01 02 00 00 00 00 0b ff fa"));  // one station, rates capped at 255 in one byte
}

}  // namespace
}  // namespace plcsim
