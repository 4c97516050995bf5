/*
 * Checks the decoding of bridge-information confirmations under two message versions, then
 * requests them from a simulated adapter. DecoderFor binds the version into a lambda, so the
 * shared helpers DecodePayload and DecodeEveryCut can call DecodeBridgeInfo with just a reader and
 * a confirmation. Decoded stations form a singly linked list owned by the confirmation and
 * released by Free_APCM_BRG_INFO_CNF. The tests call that function twice and also with null, and
 * expect this to be accepted. Scribble is applied before each decode, and the checks then demand
 * that the decoder sets bridging, the count and the list even when it refuses.
 */
#include "n3/apcm_brg_info.h"

#include <gtest/gtest.h>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

constexpr unsigned char kProtectedMmv = 1;  // the answer arrives exactly as long as sent
constexpr unsigned char kPaddedMmv = 2;     // the answer may carry zero padding

auto DecoderFor(unsigned char mmv) {
    return [mmv](TWireReader& in, tS_APCM_BRG_INFO_CNF& cnf) { return DecodeBridgeInfo(in, mmv, cnf); };
}

// The three header bytes plus two 6-byte stations make 15 bytes. Version 1 accepts exactly this
// length and nothing longer.
const Bytes kTwoBridged = {
    0x01,                                // bridging
    0x07,                                // bridge_tei
    0x02,                                // N
    0x00, 0x1F, 0x84, 0x10, 0x00, 0xB1,  // station 0
    0x00, 0x1F, 0x84, 0x10, 0x00, 0xB2,  // station 1
};

TEST(ApcmBrgInfoDecode, ReadsTheBridgedStations) {
    tS_APCM_BRG_INFO_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoBridged, cnf, DecoderFor(kProtectedMmv)), PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(cnf.bridging, 1);
    EXPECT_EQ(cnf.bridge_tei, 7);
    ASSERT_EQ(cnf.num_stations, 2);
    ASSERT_NE(cnf.stations, nullptr);
    EXPECT_EQ(Bytes(cnf.stations->mac, cnf.stations->mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0xB1}));
    ASSERT_NE(cnf.stations->next, nullptr);
    EXPECT_EQ(cnf.stations->next->mac[5], 0xB2);
    EXPECT_EQ(cnf.stations->next->next, nullptr);

    Free_APCM_BRG_INFO_CNF(&cnf);
    // Freeing resets the count as well as the list, so a second free finds nothing to release.
    EXPECT_EQ(cnf.num_stations, 0);
    Free_APCM_BRG_INFO_CNF(&cnf);
    Free_APCM_BRG_INFO_CNF(nullptr);
}

// The rows check several rules. A lone non-bridging byte decodes without reading further. A
// bridging value other than 1 decodes with no stations even though a count byte follows. Version 1
// refuses one surplus byte, while version 2 accepts 22 zero padding bytes. A count of 2 with only
// one station is refused.
TEST(ApcmBrgInfoDecode, LengthRuleDependsOnTheMessageVersion) {
    const Bytes padded = Concat({kTwoBridged, Bytes(22, 0x00)});
    struct {
        const char* name;
        Bytes payload;
        unsigned char mmv;
        int32_t status;
        uint8_t bridging;
        uint8_t numStations;
    } const cases[] = {
        {"empty payload", {}, kPaddedMmv, PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"not bridging", {0x00}, kProtectedMmv, PLCMGMT_STATUS_DECODED, 0, 0},
        {"not bridging, padded", Concat({{0x00}, Bytes(36, 0x00)}), kPaddedMmv, PLCMGMT_STATUS_DECODED, 0, 0},
        {"bridging value other than 1", {0x02, 0x07, 0x01}, kProtectedMmv, PLCMGMT_STATUS_DECODED, 2, 0},
        {"exact length", kTwoBridged, kProtectedMmv, PLCMGMT_STATUS_DECODED, 1, 2},
        {"exact length, version 2", kTwoBridged, kPaddedMmv, PLCMGMT_STATUS_DECODED, 1, 2},
        {"one byte too many", Concat({kTwoBridged, {0x00}}), kProtectedMmv, PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"padded, version 2", padded, kPaddedMmv, PLCMGMT_STATUS_DECODED, 1, 2},
        {"station missing, version 2", Bytes(kTwoBridged.begin(), kTwoBridged.end() - 6), kPaddedMmv,
         PLCMGMT_STATUS_UNEXPECTED, 0, 0},
        {"count missing", {0x01, 0x07}, kPaddedMmv, PLCMGMT_STATUS_UNEXPECTED, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        tS_APCM_BRG_INFO_CNF cnf;
        infotest::Scribble(cnf);
        EXPECT_EQ(infotest::DecodePayload(row.payload, cnf, DecoderFor(row.mmv)), row.status);
        EXPECT_EQ(cnf.bridging, row.bridging);
        EXPECT_EQ(cnf.num_stations, row.numStations);
        // The list pointer must be set exactly when the count is non-zero, including after a
        // refusal.
        EXPECT_EQ(cnf.stations != nullptr, row.numStations != 0);
        Free_APCM_BRG_INFO_CNF(&cnf);
    }
}

TEST(ApcmBrgInfoDecode, EveryCutOfAValidAnswerIsRefused) {
    for (unsigned char mmv : {kProtectedMmv, kPaddedMmv}) {
        SCOPED_TRACE("MMV " + std::to_string(mmv));
        // Every prefix shorter than the full 15 bytes must be refused under both versions with no
        // list left behind. The lambda receives the cut length but does not use it.
        infotest::DecodeEveryCut<tS_APCM_BRG_INFO_CNF>(kTwoBridged, DecoderFor(mmv), Free_APCM_BRG_INFO_CNF,
                                                       [](size_t, int32_t status, const tS_APCM_BRG_INFO_CNF& cnf) {
                                                           EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                           EXPECT_EQ(cnf.stations, nullptr);
                                                       });
    }
}

// Under version 1 the answer must be exactly as long as its stations,
// under version 2 it arrives padded; both must decode.
TEST(ApcmBrgInfoEndToEnd, ListsTheBridgedStationsUnderBothVersions) {
    plctest::SimSession session(infotest::kInfoScenario);
    // The session is reopened for each version, so one scenario serves both the protected and the
    // clear form.
    for (unsigned char mmv : {infotest::kProtectedMmv, infotest::kClearMmv}) {
        SCOPED_TRACE("MMV " + std::to_string(mmv));
        ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword, mmv));
        tS_APCM_BRG_INFO_Result result;
        infotest::Scribble(result);
        Exec_APCM_BRG_INFO(&result);
        ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.cnf.bridging, 1);
        EXPECT_EQ(result.cnf.bridge_tei, 1);
        ASSERT_EQ(result.cnf.num_stations, 2);
        EXPECT_EQ(infotest::MacText(result.cnf.stations->mac), "02:00:00:00:20:01");
        EXPECT_EQ(infotest::MacText(result.cnf.stations->next->mac), "02:00:00:00:20:02");
        Free_APCM_BRG_INFO_CNF(&result.cnf);
        // The second free checks that a confirmation already released through a result can be
        // freed again.
        Free_APCM_BRG_INFO_CNF(&result.cnf);
    }
}

}  // namespace
