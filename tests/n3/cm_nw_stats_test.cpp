/*
 * Tests the average-rate decoder and its command. A payload is a station count N followed by N
 * records of 8 bytes: a six-byte address, a one-byte transmit rate and a one-byte receive rate.
 * The count must fit the payload, and trailing padding is ignored. A refused payload leaves the
 * station table null. The end-to-end case checks that rates above 255 reach the result clipped to
 * one byte.
 */
#include "n3/cm_nw_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

// Gives DecodeAverageRates the signature the shared infotest helpers take.
int32_t Decode(TWireReader& in, tS_CM_NW_STATS_CNF& cnf) {
    return DecodeAverageRates(in, cnf);
}

// 1 + 2 × 8 = 17 bytes.
const Bytes kTwoStations = {
    0x02,                                // N
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x02,  // station 0: mac
    0xFF, 0xF0,                          //   avg_phy_rate_tx 255, avg_phy_rate_rx 240
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x04,  // station 1: mac
    0x60, 0x51,                          //   avg_phy_rate_tx 96, avg_phy_rate_rx 81
};

TEST(CmNwStatsDecode, ReadsTheRateTable) {
    tS_CM_NW_STATS_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoStations, cnf, Decode), PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(cnf.num_stations, 2);
    ASSERT_NE(cnf.stations, nullptr);
    EXPECT_EQ(Bytes(cnf.stations[0].mac, cnf.stations[0].mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0x02}));
    EXPECT_EQ(cnf.stations[0].avg_phy_rate_tx, 255);
    EXPECT_EQ(cnf.stations[0].avg_phy_rate_rx, 240);
    EXPECT_EQ(cnf.stations[1].mac[5], 0x04);
    EXPECT_EQ(cnf.stations[1].avg_phy_rate_tx, 96);
    EXPECT_EQ(cnf.stations[1].avg_phy_rate_rx, 81);

    Free_CM_NW_STATS_CNF(&cnf);
    EXPECT_EQ(cnf.stations, nullptr);
    Free_CM_NW_STATS_CNF(&cnf);
    Free_CM_NW_STATS_CNF(nullptr);
}

TEST(CmNwStatsDecode, CountMustFitThePayload) {
    const std::vector<infotest::StationListRow> cases = {
        {"empty payload", {}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"no stations", {0x00}, PLCMGMT_STATUS_DECODED, 0},
        {"count past the payload", Concat({{0x03}, Bytes(16, 0x11)}), PLCMGMT_STATUS_UNEXPECTED, 0},
        {"padding after the table", Concat({kTwoStations, Bytes(20, 0x00)}), PLCMGMT_STATUS_DECODED, 2},
    };
    infotest::ExpectStationListRows<tS_CM_NW_STATS_CNF>(cases, Decode, Free_CM_NW_STATS_CNF);
}

// Any cut of the 17 bytes leaves a record incomplete or the count missing, so each is refused with
// no table kept.
TEST(CmNwStatsDecode, EveryCutOfAValidAnswerIsRefused) {
    infotest::DecodeEveryCut<tS_CM_NW_STATS_CNF>(kTwoStations, Decode, Free_CM_NW_STATS_CNF,
                                                 [](size_t, int32_t status, const tS_CM_NW_STATS_CNF& cnf) {
                                                     EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                     EXPECT_EQ(cnf.stations, nullptr);
                                                 });
}

TEST(CmNwStatsEndToEnd, ListsTheAverageRatesOfTheAdaptersNetwork) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_CM_NW_STATS_Result result;
    infotest::Scribble(result);
    Exec_CM_NW_STATS(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(result.cnf.num_stations, 2);
    // Rates are keyed by address text, so the checks do not depend on the order in which the
    // adapter lists its stations.
    std::map<std::string, std::pair<int, int>> rates;
    for (unsigned i = 0; i < result.cnf.num_stations; ++i) {
        const tS_CM_NW_STATS_STATION& station = result.cnf.stations[i];
        rates[infotest::MacText(station.mac)] = {station.avg_phy_rate_tx, station.avg_phy_rate_rx};
    }
    EXPECT_EQ(rates[infotest::kRemoteAdapter], std::make_pair(255, 250));  // one byte: 300 reads as 255
    EXPECT_EQ(rates[infotest::kRefusingAdapter], std::make_pair(120, 110));
    Free_CM_NW_STATS_CNF(&result.cnf);
    Free_CM_NW_STATS_CNF(&result.cnf);

    session.Network().Stop();
    // After the network stops, the log must hold exactly one request of message type 0x6048, sent
    // under Ethernet type 0x88E1.
    const auto requests = session.Requests(0x6048);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("ethertype", 0), 0x88E1);
    // No payload: what the log shows is the zero padding of a clear body.
    EXPECT_EQ(requests[0].value("payload", "?").find_first_not_of('0'), std::string::npos);
}

}  // namespace
