#include "n3/apcm_nw_stats.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

int32_t Decode(TWireReader& in, tS_APCM_NW_STATS_CNF& cnf) {
    return DecodeNetworkStatistics(in, cnf);
}

// Two stations; the second one's words set every flag bit, so a wrong shift
// or mask shows in the fields next to the rate.
const Bytes kTwoStations = {
    0x02,                                // N
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x02,  // station 0 MAC
    0x64, 0x02,                          // tx word 0x0264: rate 612, no flags
    0x4B, 0x02,                          // rx word 0x024B: rate 587
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x03,  // station 1 MAC
    0xFF, 0xFF,                          // tx word 0xFFFF: bits14_15 3, bits12_13 3, bit11 1, rate 0x7FF
    0x01, 0xA8,                          // rx word 0xA801: bits14_15 2, bits12_13 2, bit11 1, rate 1
};

TEST(ApcmNwStatsRequest, CarriesSelectorThenNetworkIdentifier) {
    const tS_APCM_NW_STATS_REQ req = {0x01, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
    const TOctetStream payload = EncodeNetworkStatisticsRequest(req);
    EXPECT_EQ(Bytes(payload.ptr(0), payload.ptr(0) + payload.size()),
              (Bytes{0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
}

TEST(ApcmNwStatsDecode, SplitsEachRateWordIntoItsFields) {
    tS_APCM_NW_STATS_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoStations, cnf, Decode), PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(cnf.num_stations, 2);

    const st_PHYRates* first = cnf.stations;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Bytes(first->mac, first->mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0x02}));
    EXPECT_EQ(first->tx_rate, 612);
    EXPECT_EQ(first->rx_rate, 587);
    EXPECT_EQ(first->tx_bits14_15 | first->tx_bits12_13 | first->tx_bit11, 0u);

    const st_PHYRates* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mac[5], 0x03);
    EXPECT_EQ(second->tx_rate, 0x7FF);
    EXPECT_EQ(second->tx_bit11, 1);
    EXPECT_EQ(second->tx_bits12_13, 3u);
    EXPECT_EQ(second->tx_bits14_15, 3u);
    EXPECT_EQ(second->rx_rate, 1);
    EXPECT_EQ(second->rx_bit11, 1);
    EXPECT_EQ(second->rx_bits12_13, 2u);
    EXPECT_EQ(second->rx_bits14_15, 2u);
    EXPECT_EQ(second->next, nullptr);

    Free_APCM_NW_STATS_CNF(&cnf);
    EXPECT_EQ(cnf.num_stations, 0);
    EXPECT_EQ(cnf.stations, nullptr);
    Free_APCM_NW_STATS_CNF(&cnf);  // a second call finds nothing to free
    Free_APCM_NW_STATS_CNF(nullptr);
}

struct TStatusCase {
    const char* name;
    Bytes payload;
    int32_t status;
    uint8_t numStations;  // as left in the record
    bool hasList;
};

TEST(ApcmNwStatsDecode, StatusFollowsCountAgainstLength) {
    Bytes padded = {0x01, 0x00, 0x1F, 0x84, 0x10, 0x00, 0x02, 0x64, 0x02, 0x4B, 0x02};
    padded.resize(37, 0x00);  // an MMV 2 answer is zero-padded
    const TStatusCase cases[] = {
        {"empty payload", {}, PLCMGMT_STATUS_UNEXPECTED, 0, false},
        {"no stations", {0x00}, PLCMGMT_STATUS_DECODED, 0, false},
        {"padding after the stations", padded, PLCMGMT_STATUS_DECODED, 1, true},
        // 3 stations need 30 bytes after the count; 30 bytes in all are too
        // few. No count is left without its list: a caller that walks
        // num_stations entries must not meet a null list.
        {"count reaches past the payload", Concat({{0x03}, Bytes(29, 0x11)}), PLCMGMT_STATUS_UNEXPECTED, 0, false},
        {"count 255 with one station", Concat({{0xFF}, Bytes(10, 0x11)}), PLCMGMT_STATUS_UNEXPECTED, 0, false},
    };
    for (const TStatusCase& row : cases) {
        SCOPED_TRACE(row.name);
        tS_APCM_NW_STATS_CNF cnf;
        infotest::Scribble(cnf);
        EXPECT_EQ(infotest::DecodePayload(row.payload, cnf, Decode), row.status);
        EXPECT_EQ(cnf.num_stations, row.numStations);
        EXPECT_EQ(cnf.stations != nullptr, row.hasList);
        Free_APCM_NW_STATS_CNF(&cnf);
        EXPECT_EQ(cnf.num_stations, 0);
    }
}

TEST(ApcmNwStatsDecode, EveryCutOfAValidAnswerIsRefused) {
    infotest::DecodeEveryCut<tS_APCM_NW_STATS_CNF>(
        kTwoStations, Decode, Free_APCM_NW_STATS_CNF,
        [](size_t, int32_t status, const tS_APCM_NW_STATS_CNF& cnf) {
            EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
            EXPECT_EQ(cnf.num_stations, 0);
            EXPECT_EQ(cnf.stations, nullptr);
        });
}

TEST(ApcmNwStatsEndToEnd, ListsTheStationsOfTheAdaptersNetwork) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    const tS_APCM_NW_STATS_REQ req = {0x00, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
    tS_APCM_NW_STATS_Result result;
    infotest::Scribble(result);
    Exec_APCM_NW_STATS(req, &result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);

    // The neighbour is in another network and is not listed.
    std::map<std::string, std::pair<int, int>> rates;
    int walked = 0;
    for (const st_PHYRates* station = result.cnf.stations; station != nullptr; station = station->next, ++walked)
        rates[infotest::MacText(station->mac)] = {station->tx_rate, station->rx_rate};
    EXPECT_EQ(result.cnf.num_stations, 2);
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(rates[infotest::kRemoteAdapter], std::make_pair(300, 250));
    EXPECT_EQ(rates[infotest::kRefusingAdapter], std::make_pair(120, 110));
    Free_APCM_NW_STATS_CNF(&result.cnf);
    Free_APCM_NW_STATS_CNF(&result.cnf);

    session.Network().Stop();
    EXPECT_EQ(session.LastPayload(0xA02C), "00 01 02 03 04 05 06 07");
}

}  // namespace
