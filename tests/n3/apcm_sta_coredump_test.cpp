/*
 * Checks the coredump confirmation decoder, whose one-byte answer must be 0 or 1. Under MMV 1 a
 * second byte is refused, and under MMV 2 trailing padding is accepted. An end-to-end run sends an
 * empty payload and gets code 0 back.
 */
#include "n3/apcm_sta_coredump.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

TEST(ApcmStaCoredumpDecode, OneByteZeroOrOne) {
    struct {
        const char* name;
        unsigned char mmv;
        Bytes payload;
        int status;
        uint32_t code;
    } const rows[] = {
        {"0", 1, {0x00}, PLCMGMT_STATUS_DECODED, 0},
        {"1", 1, {0x01}, PLCMGMT_STATUS_DECODED, 1},
        {"2 is no answer of this command", 1, {0x02}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"empty", 2, {}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"two bytes under MMV 1", 1, {0x01, 0x00}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"padded under MMV 2", 2, {0x01, 0x00, 0x00}, PLCMGMT_STATUS_DECODED, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // ScopedMmv applies the MMV for this row only, since the length rule differs between 1 and
        // 2.
        keyparamtest::ScopedMmv mmv(row.mmv);
        tS_APCM_STA_COREDUMP_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeStaCoredumpConfirmation), row.status);
        // Refused rows expect result_code 0, which the zeroed record already holds.
        EXPECT_EQ(result.result_code, row.code);
    }
}

TEST(ApcmStaCoredumpEndToEnd, SendsNoPayloadAndTakesTheCode) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APCM_STA_COREDUMP_Result result;
    Exec_APCM_STA_COREDUMP(&result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA0B4, 1), "");
}

}  // namespace
