/*
 * Checks the restart confirmation decoder at the edge of its accepted bytes. Two end-to-end runs
 * follow: a remote adapter that confirms with code 0 after an empty request, and an address no
 * adapter has, which ends in PLCMGMT_STATUS_NO_CONFIRMATION.
 */
#include "n3/apcm_sta_restart.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

TEST(ApcmStaRestartDecode, ZeroOrOneOnly) {
    keyparamtest::ScopedMmv mmv(1);
    struct {
        keyparamtest::Bytes payload;
        int status;
    } const rows[] = {{{0x01}, PLCMGMT_STATUS_DECODED}, {{0x02}, PLCMGMT_STATUS_UNEXPECTED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.payload[0]});
        tS_APCM_STA_RESTART_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeStaRestartConfirmation), row.status);
    }
}

TEST(ApcmStaRestartEndToEnd, AdapterConfirmsBeforeItGoesQuiet) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APCM_STA_RESTART_Result result;
    Exec_APCM_STA_RESTART(&result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA020, 1), "");
}

// No adapter has this address: five attempts of 200 ms, then status 0.
TEST(ApcmStaRestartEndToEnd, NoAnswerIsStatusZero) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:09"));
    tS_APCM_STA_RESTART_Result result;
    // Set to DECODED first, so the check shows that the call overwrites the status when nothing
    // answers.
    result.status = PLCMGMT_STATUS_DECODED;
    Exec_APCM_STA_RESTART(&result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);
}

}  // namespace
