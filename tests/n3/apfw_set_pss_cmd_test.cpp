/*
 * Checks that the command byte 0x05 goes out as the whole payload under 0xA0AC. It also checks
 * that the simulated adapter's answer gives status decoded with result code 0.
 */
#include "n3/apfw_set_pss_cmd.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

TEST(ApfwSetPssCmdEndToEnd, SendsTheCommandByteAndTakesTheFirstAnswerByte) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_SET_PSS_CMD_Result result;
    Exec_APFW_SET_PSS_CMD(0x05, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA0AC, 1), "05");
}

}  // namespace
