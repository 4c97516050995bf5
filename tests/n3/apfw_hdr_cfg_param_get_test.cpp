/*
 * Checks the header-configuration parameter read in three steps. The request encoder lays out the
 * parameter and then the argument as little-endian 32-bit words. The confirmation decoder accepts
 * a four-byte value under rules that depend on the MMV. A simulated session then reads back a
 * value written by the matching set request, and the end-to-end test needs that set to succeed
 * first so the get has a known value to return.
 */
#include "n3/apfw_hdr_cfg_param_get.h"

#include <gtest/gtest.h>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

TEST(ApfwHdrCfgParamGetRequest, ParameterThenArgumentLittleEndian) {
    // 0x04030201 goes out low byte first as 01 02 03 04, and the argument follows straight after
    // it with no gap.
    EXPECT_EQ(keyparamtest::BytesOf(EncodeHdrCfgParamGet(0x04030201, 0xA0B0C0D0)), (Bytes{
                                                                                       0x01, 0x02, 0x03, 0x04,  // hdr_param
                                                                                       0xD0, 0xC0, 0xB0, 0xA0,  // hdr_arg
                                                                                   }));
}

TEST(ApfwHdrCfgParamGetDecode, ExactlyFourBytesUnderMmv1) {
    struct {
        const char* name;
        unsigned char mmv;
        Bytes payload;
        int status;
        uint32_t value;
    } const rows[] = {
        {"four bytes, MMV 1", 1, {0x78, 0x56, 0x34, 0x12}, PLCMGMT_STATUS_DECODED, 0x12345678},
        {"five bytes, MMV 1", 1, {0x78, 0x56, 0x34, 0x12, 0x00}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"five bytes, MMV 2", 2, {0x78, 0x56, 0x34, 0x12, 0x00}, PLCMGMT_STATUS_DECODED, 0x12345678},
        {"three bytes, MMV 1", 1, {0x78, 0x56, 0x34}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"three bytes, MMV 2", 2, {0x78, 0x56, 0x34}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"empty, MMV 2", 2, {}, PLCMGMT_STATUS_UNEXPECTED, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets its own MMV, and the scoped object restores it when the row's iteration
        // ends. Under MMV 1 the answer must be exactly four bytes; under MMV 2 trailing bytes are
        // allowed.
        keyparamtest::ScopedMmv mmv(row.mmv);
        tS_APFW_HDR_CFG_PARAM_GET_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeHdrCfgParamGetConfirmation), row.status);
        // A refused answer leaves value at the zero it was initialised with, which is why every
        // refused row expects 0.
        EXPECT_EQ(result.value, row.value);
    }
}

TEST(ApfwHdrCfgParamGetEndToEnd, ReadsWhatWasWritten) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_HDR_CFG_PARAM_SET_REQ set{};
    set.hdr_param = 9;
    set.count = 4;
    set.value = 0xCAFE0042;
    tS_APFW_HDR_CFG_PARAM_SET_Result written;
    Exec_APFW_HDR_CFG_PARAM_SET(set, &written);
    ASSERT_EQ(written.status, PLCMGMT_STATUS_DECODED);

    tS_APFW_HDR_CFG_PARAM_GET_Result result;
    // The argument 0x11 travels after the parameter 9, as the expected bytes below show. The value
    // returned is the one stored by the set above.
    Exec_APFW_HDR_CFG_PARAM_GET(9, 0x11, &result);
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA078, 1), "09 00 00 00 11 00 00 00");
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.value, 0xCAFE0042u);
}

}  // namespace
