/*
 * Tests the authorization command against the simulator. Exec_APL2C_AUTH returns true once the
 * addressed adapter answers and false when none does.
 */
#include "n3/apl2c_auth.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

const tS_APL2C_AUTH_REQ kPair = {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}, {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};

TEST(Apl2cAuthEndToEnd, TrueWhenTheAdapterAnswers) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    EXPECT_TRUE(Exec_APL2C_AUTH(kPair));
    // The payload is the two addresses of kPair in field order, 12 bytes in all.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA000, 1), "02 00 00 00 00 01 02 00 00 00 00 02");
}

// No adapter has this address: all five attempts of 200 ms go unanswered.
TEST(Apl2cAuthEndToEnd, FalseWhenNothingAnswers) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:09"));
    EXPECT_FALSE(Exec_APL2C_AUTH(kPair));
}

}  // namespace
