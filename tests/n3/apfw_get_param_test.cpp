/*
 * Checks the parameter request encoder, the confirmation decoder and its free function. The
 * request is the 16-bit id, low byte first. The answer is a width byte, a 16-bit little-endian
 * count, then count values of width bytes each, widened into a uint32_t array. Widths 1 to 4 are
 * read; count 0 is accepted with any width, while width 0 or 5 with values is refused. An answer
 * too short for its count is refused with width and count 0 and no array.
 */
#include "n3/apfw_get_param.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::DecodePayload;
using Values = std::vector<uint32_t>;

TEST(ApfwGetParamRequest, CarriesTheIdLittleEndian) {
    EXPECT_EQ(keyparamtest::BytesOf(EncodeGetParam(0x015C)), (Bytes{0x5C, 0x01}));
}

// One decode case: the payload, the expected status, and the width, count and values the record
// must hold. Every refused row expects width and count 0.
struct TGetParamRow {
    const char* name;
    Bytes payload;
    int status;
    uint32_t width;
    uint16_t count;
    Values values;
};

// Values are read low byte first: EF CD AB becomes 0xABCDEF and 23 81 becomes 0x8123. For count
// 0xFFFF with width 4, 262140 bytes would be needed and only 4 are there.
const TGetParamRow kGetParamRows[] = {
    {"empty", {}, PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
    {"width and half a count", {0x02, 0x01}, PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
    {"exactly width and count 0", {0x02, 0x00, 0x00}, PLCMGMT_STATUS_DECODED, 2, 0, {}},
    {"unknown parameter: width 0, count 0", {0x00, 0x00, 0x00}, PLCMGMT_STATUS_DECODED, 0, 0, {}},
    {"count 0 of an odd width", {0x07, 0x00, 0x00}, PLCMGMT_STATUS_DECODED, 7, 0, {}},
    {"one byte values",
     {
         0x01,              // width
         0x03, 0x00,        // count
         0xFF, 0x00, 0x7F,  // values
     },
     PLCMGMT_STATUS_DECODED, 1, 3, {0xFF, 0x00, 0x7F}},
    {"16-bit value, then the padding of MMV 2",
     {
         0x02,                    // width
         0x01, 0x00,              // count
         0x23, 0x81,              // 0x8123
         0x00, 0x00, 0x00, 0x00,  // padding
     },
     PLCMGMT_STATUS_DECODED, 2, 1, {0x8123}},
    {"two 3-byte values",
     {
         0x03,              // width
         0x02, 0x00,        // count
         0xEF, 0xCD, 0xAB,  // 0xABCDEF
         0x01, 0x02, 0x03,  // 0x030201
     },
     PLCMGMT_STATUS_DECODED, 3, 2, {0xABCDEF, 0x030201}},
    {"32-bit value",
     {
         0x04,                    // width
         0x01, 0x00,              // count
         0x78, 0x56, 0x34, 0x12,  // 0x12345678
     },
     PLCMGMT_STATUS_DECODED, 4, 1, {0x12345678}},
    {"width 5", {0x05, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}, PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
    {"width 0 announcing values", {0x00, 0x02, 0x00, 0x00, 0x00}, PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
    {"count reaching past the payload",
     {
         0x02,                    // width
         0x03, 0x00,              // count 3: six bytes
         0x01, 0x00, 0x02, 0x00,  // only four
     },
     PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
    {"count 0xFFFF with a few bytes", {0x04, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04}, PLCMGMT_STATUS_UNEXPECTED, 0, 0, {}},
};

TEST(ApfwGetParamDecode, TakesCountValuesOfWidthBytes) {
    for (const TGetParamRow& row : kGetParamRows) {
        SCOPED_TRACE(row.name);
        tS_APFW_GET_PARAM_Result result;
        std::memset(&result, 0xA5, sizeof result);  // an earlier answer must not show through
        EXPECT_EQ(DecodePayload(row.payload, result, DecodeGetParamConfirmation), row.status);
        // The record starts filled with 0xA5, so a refused row passes only if the decoder clears
        // width and count.
        EXPECT_EQ(result.cnf.width, row.width);
        EXPECT_EQ(result.cnf.count, row.count);
        if (row.values.empty()) {
            EXPECT_EQ(result.cnf.values, nullptr);
        } else {
            ASSERT_NE(result.cnf.values, nullptr);
            EXPECT_EQ(Values(result.cnf.values, result.cnf.values + result.cnf.count), row.values);
        }
        Free_APFW_GET_PARAM_CNF(&result.cnf);
    }
}

TEST(ApfwGetParamDecode, EveryCutOfAValidAnswerIsRefusedWithNothingAllocated) {
    const Bytes valid = {
        0x03,              // width
        0x02, 0x00,        // count
        0xEF, 0xCD, 0xAB,  // value 0
        0x01, 0x02, 0x03,  // value 1
    };
    // The cuts run from 0 bytes up to one short of the full 9. Each starts from a zeroed record
    // and must be refused with values still null.
    for (size_t length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE(length);
        tS_APFW_GET_PARAM_Result result{};
        EXPECT_EQ(DecodePayload(Bytes(valid.begin(), valid.begin() + length), result, DecodeGetParamConfirmation),
                  PLCMGMT_STATUS_UNEXPECTED);
        EXPECT_EQ(result.cnf.values, nullptr);
    }
}

TEST(ApfwGetParamFree, ReleasesOnceAndToleratesNull) {
    tS_APFW_GET_PARAM_Result result{};
    // Width 1, count 2, values 0x0A and 0x0B: a decoded answer with an allocation for the free to
    // release.
    ASSERT_EQ(DecodePayload({0x01, 0x02, 0x00, 0x0A, 0x0B}, result, DecodeGetParamConfirmation),
              PLCMGMT_STATUS_DECODED);
    // The free sets values to null and count to 0, so the second call finds nothing to release.
    Free_APFW_GET_PARAM_CNF(&result.cnf);
    EXPECT_EQ(result.cnf.values, nullptr);
    EXPECT_EQ(result.cnf.count, 0);
    Free_APFW_GET_PARAM_CNF(&result.cnf);
    // A null record pointer is accepted as well.
    Free_APFW_GET_PARAM_CNF(nullptr);
}

TEST(ApfwGetParamEndToEnd, ReadsTheAdaptersParameters) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    // Each row reads one parameter: its id, the request bytes, the width and count, and the value
    // expected at index count - 1.
    struct {
        uint16_t id;
        const char* request;
        uint32_t width;
        uint16_t count;
        uint32_t firstValue;
    } const rows[] = {
        {92, "5C 00", 2, 1, 0x803C},   // standby: enabled, 60 s
        {70, "46 00", 1, 1300, 0xFF},  // the empty QoS table
        {500, "F4 01", 0, 0, 0},       // not a parameter of this adapter
    };
    // sent counts requests of this message type on the shared session, so each row checks its own
    // request: 1, 2, then 3.
    size_t sent = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        tS_APFW_GET_PARAM_Result result;
        Exec_APFW_GET_PARAM(row.id, &result);
        EXPECT_EQ(keyparamtest::SentPayload(session, 0xA05C, ++sent), row.request);
        ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.cnf.width, row.width);
        ASSERT_EQ(result.cnf.count, row.count);
        if (row.count != 0) {
            // For id 70 this is index 1299, the last of 1300 one-byte values.
            EXPECT_EQ(result.cnf.values[row.count - 1], row.firstValue);
        }
        Free_APFW_GET_PARAM_CNF(&result.cnf);
        // A second free after the first must find nothing left.
        Free_APFW_GET_PARAM_CNF(&result.cnf);
    }
}

}  // namespace
