/*
 * Checks one end-to-end UKE command: the argument 0xC7 is the whole request payload, and the
 * answer yields result_code 0.
 */
#include "n3/apcm_uke_cmd.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

TEST(ApcmUkeCmdEndToEnd, SendsTheCommandByteAndTakesTheFirstAnswerByte) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APCM_UKE_CMD_Result result;
    Exec_APCM_UKE_CMD(0xC7, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA08C, 1), "C7");
}

}  // namespace
