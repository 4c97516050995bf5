/*
 * Tests the discover-list decoder and its command. A payload is a station count S, S station
 * records of 12 bytes, a network count M, and M network records of 13 bytes. Both counts must fit
 * the payload, and bytes after the tables are ignored. Each table pointer is non-null exactly when
 * its count is non-zero, and a refused payload leaves both null. Free_CC_DISCOVER_LIST_CNF must
 * tolerate a repeated call and a null argument.
 */
#include "n3/cc_discover_list.h"

#include <gtest/gtest.h>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"
#include "plcmgmt/session.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

// Gives DecodeDiscoverList the signature the shared infotest helpers take.
int32_t Decode(TWireReader& in, tS_CC_DISCOVER_LIST_CNF& cnf) {
    return DecodeDiscoverList(in, cnf);
}

// 1 + 2 × 12 + 1 + 13 = 39 bytes. A station record is 6 address bytes plus six one-byte fields. A
// network record is a 7-byte nid, four one-byte fields and a two-byte beacon_offset.
const Bytes kTwoStationsOneNetwork = {
    0x02,                                      // S
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x02,        // station 0: mac
    0x02, 0x01, 0x05, 0x00, 0x07, 0x99,        //   tei, same_network, snid, cco_caps, signal_level, avg_ble
    0x00, 0x1F, 0x84, 0x40, 0x00, 0x09,        // station 1: mac
    0x03, 0x00, 0x0A, 0x01, 0x02, 0x12,        //   tei, same_network, snid, cco_caps, signal_level, avg_ble
    0x01,                                      // M
    0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,  // network 0: nid
    0x0A, 0x01, 0x03, 0x02,                    //   snid, hybrid_mode, beacon_slots, cco_status
    0x34, 0x12,                                //   beacon_offset 0x1234
};

TEST(CcDiscoverListDecode, ReadsBothTables) {
    tS_CC_DISCOVER_LIST_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoStationsOneNetwork, cnf, Decode), PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(cnf.num_stations, 2);
    ASSERT_NE(cnf.stations, nullptr);
    const tS_CC_DISCOVER_LIST_STATION& first = cnf.stations[0];
    EXPECT_EQ(Bytes(first.mac, first.mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0x02}));
    EXPECT_EQ(first.tei, 0x02);
    EXPECT_EQ(first.same_network, 0x01);
    EXPECT_EQ(first.snid, 0x05);
    EXPECT_EQ(first.cco_caps, 0x00);
    EXPECT_EQ(first.signal_level, 0x07);
    EXPECT_EQ(first.avg_ble, 0x99);
    const tS_CC_DISCOVER_LIST_STATION& second = cnf.stations[1];
    EXPECT_EQ(second.mac[3], 0x40);
    EXPECT_EQ(second.tei, 0x03);
    EXPECT_EQ(second.avg_ble, 0x12);

    ASSERT_EQ(cnf.num_networks, 1);
    ASSERT_NE(cnf.networks, nullptr);
    const tS_CC_DISCOVER_LIST_NETWORK& network = cnf.networks[0];
    EXPECT_EQ(Bytes(network.nid, network.nid + 7), (Bytes{0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}));
    EXPECT_EQ(network.snid, 0x0A);
    EXPECT_EQ(network.hybrid_mode, 0x01);
    EXPECT_EQ(network.beacon_slots, 0x03);
    EXPECT_EQ(network.cco_status, 0x02);
    EXPECT_EQ(network.beacon_offset, 0x1234);

    // Freeing nulls both table pointers, so the second call and the null call below find nothing
    // to release.
    Free_CC_DISCOVER_LIST_CNF(&cnf);
    EXPECT_EQ(cnf.stations, nullptr);
    EXPECT_EQ(cnf.networks, nullptr);
    Free_CC_DISCOVER_LIST_CNF(&cnf);
    Free_CC_DISCOVER_LIST_CNF(nullptr);
}

TEST(CcDiscoverListDecode, CountsMustFitThePayload) {
    struct {
        const char* name;
        Bytes payload;
        int32_t status;
        uint8_t numStations;
        uint8_t numNetworks;
    } const cases[] = {
        {"empty payload", {}, PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"nothing heard", {0x00, 0x00}, PLCMGMT_STATUS_DECODED, 0, 0},
        {"network count missing", {0x00}, PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"station count past the payload", Concat({{0x02}, Bytes(12, 0x11), {0x00}}), PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"network count past the payload", Concat({{0x00, 0x02}, Bytes(13, 0x11)}), PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"padding after the tables", Concat({kTwoStationsOneNetwork, Bytes(5, 0x00)}), PLCMGMT_STATUS_DECODED, 2, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tS_CC_DISCOVER_LIST_CNF cnf;
        infotest::Scribble(cnf);
        EXPECT_EQ(infotest::DecodePayload(row.payload, cnf, Decode), row.status);
        EXPECT_EQ(cnf.num_stations, row.numStations);
        // A table pointer is set exactly when its count is non-zero.
        EXPECT_EQ(cnf.stations != nullptr, row.numStations != 0);
        EXPECT_EQ(cnf.num_networks, row.numNetworks);
        EXPECT_EQ(cnf.networks != nullptr, row.numNetworks != 0);
        Free_CC_DISCOVER_LIST_CNF(&cnf);
    }
}

// Every cut is refused, because M follows the station table and each record must be complete. For
// example, a cut at 25 bytes has no M, and a cut at 26 has M = 1 but no network record.
TEST(CcDiscoverListDecode, EveryCutOfAValidAnswerIsRefused) {
    infotest::DecodeEveryCut<tS_CC_DISCOVER_LIST_CNF>(kTwoStationsOneNetwork, Decode, Free_CC_DISCOVER_LIST_CNF,
                                                      [](size_t, int32_t status, const tS_CC_DISCOVER_LIST_CNF& cnf) {
                                                          EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                          EXPECT_EQ(cnf.stations, nullptr);
                                                          EXPECT_EQ(cnf.networks, nullptr);
                                                      });
}

// The scenario lets the local adapter hear three stations. The first is the remote adapter with
// TEI 2 on the same network. The third is the neighbour on another network with snid 9.
TEST(CcDiscoverListEndToEnd, ListsEveryAudibleStationAndTheForeignNetwork) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_CC_DISCOVER_LIST_Result result;
    infotest::Scribble(result);
    Exec_CC_DISCOVER_LIST(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(result.cnf.num_stations, 3);
    EXPECT_EQ(infotest::MacText(result.cnf.stations[0].mac), infotest::kRemoteAdapter);
    EXPECT_EQ(result.cnf.stations[0].tei, 2);
    EXPECT_EQ(result.cnf.stations[0].same_network, 1);
    EXPECT_EQ(infotest::MacText(result.cnf.stations[2].mac), infotest::kNeighbourAdapter);
    EXPECT_EQ(result.cnf.stations[2].same_network, 0);
    EXPECT_EQ(result.cnf.stations[2].snid, 9);

    ASSERT_EQ(result.cnf.num_networks, 1);
    unsigned char nmk[16];
    unsigned char nid[7];
    // The expected NID is computed from the neighbour network's passphrase with the library's own
    // NMK and NID functions, not written as bytes. GenerateNMK must return 1 here.
    ASSERT_EQ(plcmgmt_GenerateNMK("NextDoorNetwork", nmk), 1);
    plcmgmt_GenerateNID(nmk, 0, nid);
    EXPECT_EQ(Bytes(result.cnf.networks[0].nid, result.cnf.networks[0].nid + 7), Bytes(nid, nid + 7));
    Free_CC_DISCOVER_LIST_CNF(&result.cnf);
    Free_CC_DISCOVER_LIST_CNF(&result.cnf);

    session.Network().Stop();
    // After the network stops, the log must hold exactly one request of message type 0x0014, sent
    // under Ethernet type 0x88E1.
    const auto requests = session.Requests(0x0014);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("ethertype", 0), 0x88E1);
    // No payload: what the log shows is the zero padding of a clear body.
    EXPECT_EQ(requests[0].value("payload", "?").find_first_not_of('0'), std::string::npos);
}

}  // namespace
