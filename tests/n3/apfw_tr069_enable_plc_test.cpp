/*
 * Checks the one-byte enable message. The decoder takes an answer byte of 0 but refuses 0xFF. A
 * simulated session shows 0x81 sent unchanged under 0xA098, with result code 0.
 */
#include "n3/apfw_tr069_enable_plc.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

TEST(ApfwTr069EnablePlcDecode, ZeroOrOneOnly) {
    keyparamtest::ScopedMmv mmv(1);
    struct {
        keyparamtest::Bytes payload;
        int status;
    } const rows[] = {{{0x00}, PLCMGMT_STATUS_DECODED}, {{0xFF}, PLCMGMT_STATUS_UNEXPECTED}};
    // Under MMV 1 the answer is a single byte, and of these two only 0x00 decodes.
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.payload[0]});
        tS_APFW_TR069_ENABLE_PLC_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeTr069EnablePlcConfirmation), row.status);
    }
}

TEST(ApfwTr069EnablePlcEndToEnd, SendsTheByteAsGiven) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_TR069_ENABLE_PLC_Result result;
    Exec_APFW_TR069_ENABLE_PLC(0x81, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA098, 1), "81");
}

}  // namespace
