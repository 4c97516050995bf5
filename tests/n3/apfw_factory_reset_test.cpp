/*
 * Checks that the factory reset decoder reports DECODED for any payload, and that an end-to-end
 * reset sends its single argument byte as the whole payload.
 */
#include "n3/apfw_factory_reset.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

// The confirmation itself is the answer; its payload is not looked at.
TEST(ApfwFactoryResetDecode, AnyPayloadIsDecoded) {
    keyparamtest::ScopedMmv mmv(1);
    // An empty payload and an all-0xFF one mark the extremes, and neither is refused.
    for (const keyparamtest::Bytes& payload : {keyparamtest::Bytes{}, keyparamtest::Bytes{0xFF, 0xFF, 0xFF}}) {
        SCOPED_TRACE(payload.size());
        tS_APFW_FACTORY_RESET_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(payload, result, DecodeFactoryResetConfirmation),
                  PLCMGMT_STATUS_DECODED);
    }
}

TEST(ApfwFactoryResetEndToEnd, SendsTheArgument) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_FACTORY_RESET_Result result;
    Exec_APFW_FACTORY_RESET(0x01, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA054, 1), "01");
}

}  // namespace
