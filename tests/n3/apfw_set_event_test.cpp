/*
 * Checks the event-setting message. The encoder sends only the low byte of the event, then the
 * count byte, then that many bytes from the array. The decoder accepts a one-byte answer of 0 or
 * 1. A simulated session then shows the adapter taking an event with result code 0.
 */
#include "n3/apfw_set_event.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

TEST(ApfwSetEventRequest, LowByteOfTheEventThenTheCountedBytes) {
    tS_APFW_SET_EVENT_REQ req{};
    req.event = 0x1234;
    req.count = 2;
    req.bytes[0] = 0xAA;
    req.bytes[1] = 0xBB;
    // Set so that a byte past count is present in the array and must be left out of the payload.
    req.bytes[2] = 0xCC;  // beyond count
    EXPECT_EQ(keyparamtest::BytesOf(EncodeSetEvent(req)), (Bytes{
                                                               0x34,        // low byte of event
                                                               0x02,        // count
                                                               0xAA, 0xBB,  // bytes
                                                           }));
    // With count 0 only the event byte and the count byte remain.
    req.count = 0;
    EXPECT_EQ(keyparamtest::BytesOf(EncodeSetEvent(req)), (Bytes{0x34, 0x00}));
}

TEST(ApfwSetEventDecode, ZeroOrOneOnly) {
    keyparamtest::ScopedMmv mmv(1);
    struct {
        Bytes payload;
        int status;
    } const rows[] = {{{0x01}, PLCMGMT_STATUS_DECODED}, {{0x02}, PLCMGMT_STATUS_UNEXPECTED}, {{}, PLCMGMT_STATUS_UNEXPECTED}};
    // Under MMV 1 the answer is one byte; 0x02 and an empty answer are both refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.payload.size());
        tS_APFW_SET_EVENT_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeSetEventConfirmation), row.status);
    }
}

TEST(ApfwSetEventEndToEnd, AdapterTakesTheEvent) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_SET_EVENT_REQ req{};
    req.event = 3;
    req.count = 3;
    req.bytes[0] = 0x01;
    req.bytes[1] = 0x02;
    req.bytes[2] = 0x03;
    tS_APFW_SET_EVENT_Result result;
    Exec_APFW_SET_EVENT(req, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    // Event 3 and count 3 are followed by exactly the three bytes given, in order.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA0A8, 1), "03 03 01 02 03");
}

}  // namespace
