/*
 * Checks the two ways of setting a network membership key. The encoders lay out the 16-byte NMK, a
 * mode byte, then either a security level (mode 0) or a 7-byte NID (mode 1). The confirmation
 * decoder accepts result bytes up to 2 and refuses 3. An end-to-end run sends both requests in
 * turn on one session, once to a local adapter under MMV 2 and once to a remote one under MMV 1,
 * and checks that each is confirmed with code 0.
 */
#include "n3/apcm_set_key.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::BytesOf;

// kLocal is opened below with the session's default password, kRemote with kRemotePassword and MMV
// 1.
const char* const kLocal = "02:00:00:00:00:01";
const char* const kRemote = "02:00:00:00:00:02";
const char* const kRemotePassword = "REMOTE-DEVICE-PASSWORD";

TEST(ApcmSetKeyRequest, KeyThenModeThenLevelOrNid) {
    tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ byLevel{};
    tS_APCM_SET_KEY_USE_NID_ASSOC_REQ byNid{};
    // Both requests get the same NMK, 0xA0 to 0xAF, so the two expected payloads differ only after
    // the 16th byte.
    for (uint8_t i = 0; i < 16; ++i)
        byLevel.nmk[i] = byNid.nmk[i] = static_cast<uint8_t>(0xA0 + i);
    byLevel.security_level = 0x02;
    // The NID bytes are 0x11 times (i + 1): 0x11 for i = 0 up to 0x77 for i = 6.
    for (uint8_t i = 0; i < 7; ++i)
        byNid.nid[i] = static_cast<uint8_t>(0x11 * (i + 1));

    const Bytes expectedByLevel = {
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // NMK
        0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  //
        0x00,                                            // mode: the adapter derives the NID
        0x02,                                            // security level
    };
    const Bytes expectedByNid = {
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // NMK
        0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,  //
        0x01,                                            // mode: NID given
        0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,        // NID
    };
    EXPECT_EQ(BytesOf(EncodeSetKeyUseDefaultNid(byLevel)), expectedByLevel);
    EXPECT_EQ(BytesOf(EncodeSetKeyUseNidAssoc(byNid)), expectedByNid);
}

TEST(ApcmSetKeyDecode, AnswersAboveTwoAreNotSetKeyAnswers) {
    // The rows sit on the edge of the accepted range: result byte 2 still decodes, 3 is refused.
    keyparamtest::ScopedMmv mmv(1);
    struct {
        Bytes payload;
        int status;
    } const rows[] = {{{0x02}, PLCMGMT_STATUS_DECODED}, {{0x03}, PLCMGMT_STATUS_UNEXPECTED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.payload[0]});
        tS_APCM_SET_KEY_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeSetKeyConfirmation), row.status);
    }
}

// The local adapter speaks MMV 2 in clear, the remote one MMV 1 encrypted
// with its own device password; both take the key.
TEST(ApcmSetKeyEndToEnd, AdapterTakesTheKeyInClearAndEncrypted) {
    struct {
        const char* station;
        const char* password;
        unsigned char mmv;
    } const rows[] = {{kLocal, plctest::SimSession::kDefaultDevicePassword, 2}, {kRemote, kRemotePassword, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.station);
        plctest::SimSession session;
        // Each row opens a fresh session, so the SentPayload indexes 1 and 2 count from that
        // station's first request of this message type.
        ASSERT_TRUE(session.Open(row.station, row.password, row.mmv));

        tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ byLevel{};
        byLevel.nmk[0] = 0x5A;
        byLevel.nmk[15] = 0xA5;
        byLevel.security_level = 1;
        tS_APCM_SET_KEY_Result result;
        Exec_APCM_SET_KEY_USE_DEFAULT_NID(byLevel, &result);
        EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.result_code, 0u);
        // The first request has only NMK bytes 0 and 15 set, then mode 00 and security level 01.
        EXPECT_TRUE(keyparamtest::IsSentPayload(keyparamtest::SentPayload(session, 0xA018, 1),
                                                "5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 A5 "  // NMK
                                                "00 01"));

        tS_APCM_SET_KEY_USE_NID_ASSOC_REQ byNid{};
        byNid.nid[6] = 0x12;
        // The NID request carries an all-zero NMK, mode 01, and a NID whose only nonzero byte is
        // the last, 0x12.
        Exec_APCM_SET_KEY_USE_NID_ASSOC(byNid, &result);
        EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.result_code, 0u);
        EXPECT_TRUE(keyparamtest::IsSentPayload(keyparamtest::SentPayload(session, 0xA018, 2),
                                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "  // NMK
                                                "01 00 00 00 00 00 00 12"));
    }
}

}  // namespace
