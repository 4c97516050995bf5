/*
 * Checks the debug request encoder, the confirmation decoder and its free function. The request is
 * the id alone when arg_length is 0; otherwise it is id, length and that many args. The answer is
 * a 16-bit little-endian data_length followed by the data. The data is copied into an allocation
 * that Free_APFW_GET_DEBUG_CNF releases and nulls, and the test calls the free a second time and
 * with null.
 */
#include "n3/apfw_get_debug.h"

#include <gtest/gtest.h>

#include <cstring>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::BytesOf;
using keyparamtest::DecodePayload;

TEST(ApfwGetDebugRequest, ArgumentsFollowOnlyWhenThereAreAny) {
    tS_APFW_GET_DEBUG_REQ req{};
    req.debug_id = 0x12;
    req.args[0] = 0xAA;  // not sent: arg_length is 0
    EXPECT_EQ(BytesOf(EncodeGetDebug(req)), Bytes{0x12});

    req.arg_length = 3;
    req.args[1] = 0xBB;
    req.args[2] = 0xCC;
    req.args[3] = 0xDD;  // beyond arg_length
    EXPECT_EQ(BytesOf(EncodeGetDebug(req)), (Bytes{
                                                 0x12,              // debug_id
                                                 0x03,              // arg_length
                                                 0xAA, 0xBB, 0xCC,  // args
                                             }));

    // The encoder takes arg_length as given, so at 255 it sends the id, the length and
    // args[0..254], 257 bytes in all.
    req.arg_length = 255;
    EXPECT_EQ(EncodeGetDebug(req).size(), 2u + 255u);
}

TEST(ApfwGetDebugDecode, TakesTheAnnouncedBytes) {
    // A row gives the payload, the status and the bytes the record must hold afterwards; rows with
    // no data expect a null pointer.
    struct {
        const char* name;
        Bytes payload;
        int status;
        Bytes data;
    } const rows[] = {
        {"empty", {}, PLCMGMT_STATUS_UNEXPECTED, {}},
        {"one byte", {0x00}, PLCMGMT_STATUS_UNEXPECTED, {}},
        {"no data", {0x00, 0x00}, PLCMGMT_STATUS_DECODED, {}},
        {"three bytes, then padding",
         {
             0x03, 0x00,        // data_length
             0x0A, 0x0B, 0x0C,  // data
             0x00, 0x00,        // padding
         },
         PLCMGMT_STATUS_DECODED, {0x0A, 0x0B, 0x0C}},
        {"length beyond the answer", {0x04, 0x00, 0x0A, 0x0B, 0x0C}, PLCMGMT_STATUS_UNEXPECTED, {}},
        {"length 0xFFFF", {0xFF, 0xFF, 0x01}, PLCMGMT_STATUS_UNEXPECTED, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tS_APFW_GET_DEBUG_Result result;
        std::memset(&result, 0xA5, sizeof result);  // an earlier answer must not show through
        EXPECT_EQ(DecodePayload(row.payload, result, DecodeGetDebugConfirmation), row.status);
        // Refused rows also expect data_length 0 and null data, so a failed decode leaves nothing
        // to free.
        EXPECT_EQ(result.cnf.data_length, row.data.size());
        if (row.data.empty())
            EXPECT_EQ(result.cnf.data, nullptr);
        else
            EXPECT_EQ(Bytes(result.cnf.data, result.cnf.data + result.cnf.data_length), row.data);
        // The free resets data and data_length, which is what leaves the second call nothing to
        // release.
        Free_APFW_GET_DEBUG_CNF(&result.cnf);
        EXPECT_EQ(result.cnf.data, nullptr);
        EXPECT_EQ(result.cnf.data_length, 0);
        Free_APFW_GET_DEBUG_CNF(&result.cnf);
    }
    Free_APFW_GET_DEBUG_CNF(nullptr);
}

TEST(ApfwGetDebugEndToEnd, ReturnsTheAdaptersData) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_APFW_GET_DEBUG_REQ req{};
    req.debug_id = 0x05;
    req.arg_length = 2;
    req.args[0] = 0x10;
    req.args[1] = 0x20;
    tS_APFW_GET_DEBUG_Result result;
    Exec_APFW_GET_DEBUG(req, &result);
    // The request is id 05, length 02, then the two args.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA060, 1), "05 02 10 20");
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    // An id without scenario data is answered with the id and 1 to 7.
    EXPECT_EQ(Bytes(result.cnf.data, result.cnf.data + result.cnf.data_length),
              (Bytes{0x05, 1, 2, 3, 4, 5, 6, 7}));
    Free_APFW_GET_DEBUG_CNF(&result.cnf);
}

}  // namespace
