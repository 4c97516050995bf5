/*
 * Checks the key handlers on a scenario where the local adapter and a newcomer share a link but
 * hold different network passwords. Set key (0xA018) gives the local adapter a new NMK, and either
 * derives its NID or takes it from the request. Authorize (0xA010) brings the newcomer into the
 * local network when the host sends the newcomer's access key. The results are read from the
 * one-byte confirmation and from the adapters' state.
 */
#include <gtest/gtest.h>

#include "host_side.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kLocal = Mac("02:00:00:00:00:01");
const TMac kNewcomer = Mac("02:00:00:00:00:02");

const char* const kScenario = R"({
  "adapters": [
    {"mac": "02:00:00:00:00:01", "device_password": "LOCAL", "local": true},
    {"mac": "02:00:00:00:00:02", "device_password": "NEWCOMER", "network_password": "another"}
  ],
  "links": [{"between": ["02:00:00:00:00:01", "02:00:00:00:00:02"], "mbps": [100, 90]}]
})";

TBytes KeyBytes(const TKey16& key) {
    return TBytes(key.begin(), key.end());
}

TEST(KeyHandlersTest, SetKeyDerivesOrTakesTheNid) {
    TSimBench bench(kScenario);
    const TKey16 nmk = DeriveNmk("HomePlugAV");
    TBytes defaultNid = KeyBytes(nmk);
    // Mode 0 derives the NID from the NMK at the security level in the next byte. Mode 1 below is
    // followed by seven NID bytes that are taken as they are.
    defaultNid.insert(defaultNid.end(), {0x00, 0x02});  // derive, security level 2
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA018, defaultNid, 1), Hex("00"));
    // local is a reference into the simulator and is read again after the later requests, so the
    // same adapter object must stay in place.
    const TAdapter& local = *bench.Simulator().Network().FindAdapter(kLocal);
    EXPECT_EQ(local.State().nid, DeriveNid(nmk, 2));

    TBytes explicitNid = KeyBytes(nmk);
    explicitNid.insert(explicitNid.end(), {0x01, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA018, explicitNid, 1), Hex("00"));
    EXPECT_EQ(local.State().nid, (TNid{1, 2, 3, 4, 5, 6, 7}));

    TBytes unknownMode = KeyBytes(nmk);
    unknownMode.insert(unknownMode.end(), {0x05, 0x00});
    // Mode 5 neither derives nor supplies a NID, so the confirmation is not the success byte 00.
    EXPECT_NE(bench.Confirmation(kLocal, 0xA018, unknownMode, 1), Hex("00"));
}

// The local adapter admits the newcomer, which it hears in another network,
// into its own when the host proves the newcomer's access key.
TEST(KeyHandlersTest, AuthorizeChecksTheNewcomersAccessKey) {
    struct Row {
        const char* name;
        TKey16 dak;
        TMac mac;
        const char* result;
        bool joins;
    };
    const Row rows[] = {
        {"right key", DeriveDak("NEWCOMER", false), kNewcomer, "00", true},
        {"wrong key", DeriveDak("GUESS", false), kNewcomer, "01", false},
        {"unknown station", DeriveDak("NEWCOMER", false), Mac("02:00:00:00:00:09"), "02", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new bench, so a join in one row cannot carry over into the next.
        TSimBench bench(kScenario);
        TBytes request = KeyBytes(row.dak);
        request.insert(request.end(), row.mac.begin(), row.mac.end());
        request.insert(request.end(), {0x00, 0x00});  // current information, option 0
        EXPECT_EQ(bench.Confirmation(kLocal, 0xA010, request, 1), Hex(row.result));
        TNetwork& network = bench.Simulator().Network();
        // A join shows up as the newcomer holding the same NMK as the local adapter.
        EXPECT_EQ(network.FindAdapter(kNewcomer)->State().nmk == network.FindAdapter(kLocal)->State().nmk, row.joins);
    }
}

}  // namespace
}  // namespace plcsim
