/*
 * Checks the encoding of the network-information request, the decoding of its confirmation,
 * refusal cases, and an end-to-end request. In the confirmation all fixed-size network entries
 * come first and their addresses follow in the same order. The decoder therefore has to read the
 * whole table before it can fill nw_mac in each linked entry. The end-to-end test works out the
 * expected network identifier from the scenario's network password with plcmgmt_GenerateNMK and
 * plcmgmt_GenerateNID, and then checks the request bytes the simulator logged for 0xA028.
 */
#include "n3/apcm_nw_info.h"

#include <gtest/gtest.h>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"
#include "plcmgmt/session.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

int32_t Decode(TWireReader& in, tS_APCM_NW_INFO_CNF& cnf) {
    return DecodeNetworkInfo(in, cnf);
}

// Two networks; their addresses follow both entries, not each entry.
const Bytes kTwoNetworks = {
    0x02,                                      // N
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,  // network 0: nid
    0x21,                                      //   snid
    0x22,                                      //   tei
    0x23,                                      //   station_role
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x01,        //   cco_mac
    0x24,                                      //   access
    0x25,                                      //   num_coord_networks
    0x26,                                      //   nw_byte18
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,  // network 1: nid
    0x41, 0x42, 0x43,                          //   snid, tei, station_role
    0x00, 0x1F, 0x84, 0x20, 0x00, 0x01,        //   cco_mac
    0x44, 0x45, 0x46,                          //   access, num_coord_networks, nw_byte18
    0x00, 0x1F, 0x84, 0x10, 0x00, 0xA1,        // address of network 0
    0x00, 0x1F, 0x84, 0x10, 0x00, 0xA2,        // address of network 1
};

TEST(ApcmNwInfoRequest, CarriesBothBytesInArgumentOrder) {
    // The encoded request is exactly the two argument bytes in the order given.
    const TOctetStream payload = EncodeNetworkInfoRequest(0x12, 0x34);
    EXPECT_EQ(Bytes(payload.ptr(0), payload.ptr(0) + payload.size()), (Bytes{0x12, 0x34}));
}

// Each entry is 19 bytes, so the 51-byte payload is laid out as follows. Byte 0 is the count,
// bytes 1 to 19 and 20 to 38 are the two entries, and bytes 39 to 50 are the addresses. Address i
// goes into nw_mac of entry i.
TEST(ApcmNwInfoDecode, ReadsEntriesThenTheirAddresses) {
    tS_APCM_NW_INFO_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoNetworks, cnf, Decode), PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(cnf.num_networks, 2);
    const tS_APCM_NW_INFO_NETWORK* first = cnf.networks;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Bytes(first->nid, first->nid + 7), (Bytes{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));
    EXPECT_EQ(first->snid, 0x21);
    EXPECT_EQ(first->tei, 0x22);
    EXPECT_EQ(first->station_role, 0x23u);
    EXPECT_EQ(Bytes(first->cco_mac, first->cco_mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0x01}));
    EXPECT_EQ(first->access, 0x24u);
    EXPECT_EQ(first->num_coord_networks, 0x25);
    EXPECT_EQ(first->nw_byte18, 0x26u);
    EXPECT_EQ(Bytes(first->nw_mac, first->nw_mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0xA1}));

    const tS_APCM_NW_INFO_NETWORK* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nid[0], 0x31);
    EXPECT_EQ(second->station_role, 0x43u);
    EXPECT_EQ(second->nw_byte18, 0x46u);
    EXPECT_EQ(second->nw_mac[5], 0xA2);
    EXPECT_EQ(second->next, nullptr);

    Free_APCM_NW_INFO_CNF(&cnf);
    EXPECT_EQ(cnf.num_networks, 0);
    Free_APCM_NW_INFO_CNF(&cnf);
    Free_APCM_NW_INFO_CNF(nullptr);
}

TEST(ApcmNwInfoDecode, StatusFollowsCountAgainstLength) {
    struct {
        const char* name;
        Bytes payload;
        int32_t status;
        uint8_t numNetworks;
    } const cases[] = {
        {"empty payload", {}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"no networks", {0x00}, PLCMGMT_STATUS_DECODED, 0},
        // The entry is complete, its address is missing.
        {"address missing", Bytes(kTwoNetworks.begin(), kTwoNetworks.begin() + 20), PLCMGMT_STATUS_UNEXPECTED, 0},
        {"padding after the addresses", Concat({kTwoNetworks, Bytes(8, 0x00)}), PLCMGMT_STATUS_DECODED, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tS_APCM_NW_INFO_CNF cnf;
        infotest::Scribble(cnf);
        EXPECT_EQ(infotest::DecodePayload(row.payload, cnf, Decode), row.status);
        EXPECT_EQ(cnf.num_networks, row.numNetworks);
        EXPECT_EQ(cnf.networks != nullptr, row.numNetworks != 0);
        Free_APCM_NW_INFO_CNF(&cnf);
    }
}

TEST(ApcmNwInfoDecode, EveryCutOfAValidAnswerIsRefused) {
    // Every prefix of the 51 bytes must be refused with a zero count and no entries left
    // allocated.
    infotest::DecodeEveryCut<tS_APCM_NW_INFO_CNF>(kTwoNetworks, Decode, Free_APCM_NW_INFO_CNF,
                                                  [](size_t, int32_t status, const tS_APCM_NW_INFO_CNF& cnf) {
                                                      EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                      EXPECT_EQ(cnf.num_networks, 0);
                                                      EXPECT_EQ(cnf.networks, nullptr);
                                                  });
}

TEST(ApcmNwInfoEndToEnd, DescribesTheAdaptersNetwork) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_APCM_NW_INFO_Result result;
    infotest::Scribble(result);
    // These two bytes must appear unchanged as the logged request payload "12 34".
    Exec_APCM_NW_INFO(0x12, 0x34, &result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(result.cnf.num_networks, 1);
    const tS_APCM_NW_INFO_NETWORK* network = result.cnf.networks;
    ASSERT_NE(network, nullptr);
    // The network identifier of the scenario's network password, security level 0.
    unsigned char nmk[16];
    unsigned char nid[7];
    // A return of 1 means the NMK was derived. The NID is then computed from it at security level
    // 0.
    ASSERT_EQ(plcmgmt_GenerateNMK("HomePlugAV", nmk), 1);
    plcmgmt_GenerateNID(nmk, 0, nid);
    EXPECT_EQ(Bytes(network->nid, network->nid + 7), Bytes(nid, nid + 7));
    EXPECT_EQ(network->snid, 5);
    EXPECT_EQ(network->tei, 1);
    EXPECT_EQ(network->station_role, 2u);  // the local adapter coordinates its network
    EXPECT_EQ(infotest::MacText(network->cco_mac), infotest::kLocalAdapter);
    // The local adapter appears both as the coordinator and as the network's trailing address.
    EXPECT_EQ(infotest::MacText(network->nw_mac), infotest::kLocalAdapter);
    EXPECT_EQ(network->next, nullptr);
    Free_APCM_NW_INFO_CNF(&result.cnf);
    Free_APCM_NW_INFO_CNF(&result.cnf);

    session.Network().Stop();
    // The payload is read from the log after the network has stopped.
    EXPECT_EQ(session.LastPayload(0xA028), "12 34");
}

}  // namespace
