/*
 * Checks how a header-configuration parameter write is encoded and sent. A request carries the
 * parameter and the count. When use_bytes is 0 they are followed by the 32-bit value; when it is
 * 1, by the first count entries of the byte array. A count the array cannot supply makes the
 * encoder return nothing, and the send then reports no confirmation without any request going out.
 */
#include "n3/apfw_hdr_cfg_param_set.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

// Fills the byte array with 0xB0, 0xB1 and so on, so the encoded bytes show which positions were
// taken. Only count and use_bytes vary between the tests.
tS_APFW_HDR_CFG_PARAM_SET_REQ MakeRequest(uint32_t count, uint8_t useBytes) {
    tS_APFW_HDR_CFG_PARAM_SET_REQ req{};
    req.hdr_param = 0x00000105;
    req.count = count;
    req.value = 0x44332211;
    req.use_bytes = useBytes;
    for (size_t i = 0; i < sizeof req.bytes; ++i)
        req.bytes[i] = static_cast<uint8_t>(0xB0 + i);
    return req;
}

TEST(ApfwHdrCfgParamSetRequest, ValueOrCountedBytes) {
    struct {
        const char* name;
        tS_APFW_HDR_CFG_PARAM_SET_REQ req;
        Bytes expected;
    } const rows[] = {
        {"value",
         MakeRequest(4, 0),
         {
             0x05, 0x01, 0x00, 0x00,  // hdr_param
             0x04, 0x00, 0x00, 0x00,  // count
             0x11, 0x22, 0x33, 0x44,  // value
         }},
        {"count is sent as given with a value",
         MakeRequest(7, 0),
         {0x05, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44}},
        {"three bytes",
         MakeRequest(3, 1),
         {
             0x05, 0x01, 0x00, 0x00,  // hdr_param
             0x03, 0x00, 0x00, 0x00,  // count
             0xB0, 0xB1, 0xB2,        // bytes
         }},
        {"no bytes", MakeRequest(0, 1), {0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    // With a value, the count is not checked against the value's four bytes: the row with count 7
    // still sends exactly the four value bytes.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<TOctetStream> payload = EncodeHdrCfgParamSet(row.req);
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(keyparamtest::BytesOf(*payload), row.expected);
    }
}

TEST(ApfwHdrCfgParamSetRequest, CountBeyondTheByteArrayIsNotSent) {
    // Count 255 gives 8 header bytes plus 255 values. Count 256 already needs more than the array
    // holds, and 0xFFFFFFFF is refused as well.
    EXPECT_EQ(EncodeHdrCfgParamSet(MakeRequest(255, 1))->size(), 8u + 255u);
    EXPECT_FALSE(EncodeHdrCfgParamSet(MakeRequest(256, 1)).has_value());
    EXPECT_FALSE(EncodeHdrCfgParamSet(MakeRequest(0xFFFFFFFF, 1)).has_value());
}

TEST(ApfwHdrCfgParamSetEndToEnd, AnyConfirmationIsSuccess) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_HDR_CFG_PARAM_SET_Result result;
    Exec_APFW_HDR_CFG_PARAM_SET(MakeRequest(2, 1), &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA07C, 1), "05 01 00 00 02 00 00 00 B0 B1");

    // Count 300 cannot be encoded, so nothing goes out. The result is no confirmation, and the
    // session still holds only the one request from the first call.
    Exec_APFW_HDR_CFG_PARAM_SET(MakeRequest(300, 1), &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);
    EXPECT_EQ(session.Requests(0xA07C).size(), 1u);
}

}  // namespace
