/*
 * Checks single-parameter writes in four typed forms, for 8-, 16-, 24- and 32-bit values. Each
 * form encodes a five-byte header of parameter id, the low byte of the width and a 16-bit count.
 * Every value then follows in the size of its C type, so 24-bit values take four bytes. An encoder
 * returns nothing for a message too long. The decoder accepts an answer of 0 or 1 as the result
 * code. End-to-end tests write to a scenario adapter and read each value back. They also show that
 * a write too long for the transport is refused before any frame is sent, in both the single and
 * the multiple form.
 */
#include "n3/apfw_set_param.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "n3/apfw_set_multiple_param.h"
#include "n3/key_param_testing.h"
#include "support/pcap_file.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::SentPayload;

// Maps the encoder's optional stream to bytes and keeps nullopt when the request was refused.
std::optional<Bytes> BytesOf(const std::optional<TOctetStream>& payload) {
    if (!payload)
        return std::nullopt;
    return keyparamtest::BytesOf(*payload);
}

const uint8_t kBytes[] = {0x01, 0xFF, 0x7F};
const uint16_t kStandby = 0x8123;
const uint32_t kWide = 0x00ABCDEF;
const uint32_t kWord = 0x11223344;
// 65,000 bytes fit one message. 65,535 bytes do not, and neither do 16,400 words, which need
// 65,600 bytes.
const std::vector<uint8_t> kManyBytes(65000, 0x5A);
const std::vector<uint8_t> kTooManyBytes(65535, 0x5A);
const std::vector<uint32_t> kTooManyWords(16400, 0x5A);

// One encoder case. The call is held in a function so each typed request is built only when its
// row runs. A nullopt payload means the encoder refused the request.
struct TEncodeRow {
    const char* name;
    std::function<std::optional<TOctetStream>()> encode;
    std::optional<Bytes> payload;  // nullopt: not sent
};

const TEncodeRow kEncodeRows[] = {
    {"16-bit standby value",
     [] { return EncodeSetParam(tS_APFW_SET_U16_PARAM_REQ{92, 2, 1, &kStandby}); },
     Bytes{
         0x5C, 0x00,  // param_id 92
         0x02,        // width
         0x01, 0x00,  // count
         0x23, 0x81,  // 0x8123
     }},
    {"bytes",
     [] { return EncodeSetParam(tS_APFW_SET_U8_PARAM_REQ{70, 1, 3, kBytes}); },
     Bytes{
         0x46, 0x00,        // param_id 70
         0x01,              // width
         0x03, 0x00,        // count
         0x01, 0xFF, 0x7F,  // values
     }},
    {"24-bit values travel as four bytes",
     [] { return EncodeSetParam(tS_APFW_SET_U24_PARAM_REQ{0x0102, 3, 1, &kWide}); },
     Bytes{
         0x02, 0x01,              // param_id 0x0102
         0x03,                    // width
         0x01, 0x00,              // count
         0xEF, 0xCD, 0xAB, 0x00,  // 0x00ABCDEF
     }},
    {"32-bit value",
     [] { return EncodeSetParam(tS_APFW_SET_U32_PARAM_REQ{0x1234, 4, 1, &kWord}); },
     Bytes{
         0x34, 0x12,              // param_id
         0x04,                    // width
         0x01, 0x00,              // count
         0x44, 0x33, 0x22, 0x11,  // 0x11223344
     }},
    {"only the low byte of the width code",
     [] { return EncodeSetParam(tS_APFW_SET_U16_PARAM_REQ{1, 0x0105, 1, &kStandby}); },
     Bytes{0x01, 0x00, 0x05, 0x01, 0x00, 0x23, 0x81}},
    {"65,000 bytes fit one message",
     [] { return EncodeSetParam(tS_APFW_SET_U8_PARAM_REQ{1, 1, 65000, kManyBytes.data()}); },
     [] {
         // 65000 is 0xFDE8, sent as E8 FD after id 1 and width 1. The 65,000 values follow, 65,005
         // bytes in all.
         Bytes payload = {0x01, 0x00, 0x01, 0xE8, 0xFD};
         payload.insert(payload.end(), 65000, 0x5A);
         return payload;
     }()},
    {"65,535 bytes do not",
     [] { return EncodeSetParam(tS_APFW_SET_U8_PARAM_REQ{1, 1, 65535, kTooManyBytes.data()}); },
     std::nullopt},
    {"16,400 words do not",
     [] { return EncodeSetParam(tS_APFW_SET_U32_PARAM_REQ{1, 4, 16400, kTooManyWords.data()}); },
     std::nullopt},
};

TEST(ApfwSetParamRequest, HeaderThenEveryValueInItsCTypesSize) {
    for (const TEncodeRow& row : kEncodeRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BytesOf(row.encode()), row.payload);
    }
}

TEST(ApfwSetParamDecode, StoredOrRefusedAreTheOnlyAnswers) {
    keyparamtest::ScopedMmv mmv(1);
    struct {
        Bytes payload;
        int status;
        uint32_t code;
    } const rows[] = {{{0x01}, PLCMGMT_STATUS_DECODED, 1}, {{0x02}, PLCMGMT_STATUS_UNEXPECTED, 0}};
    // Answer 1 decodes with result code 1. Answer 0x02 is refused, and result_code keeps its
    // initial 0.
    for (const auto& row : rows) {
        // The byte is widened to int so the trace prints a number, not a character.
        SCOPED_TRACE(int{row.payload[0]});
        tS_APFW_SET_PARAM_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeSetParamConfirmation), row.status);
        EXPECT_EQ(result.result_code, row.code);
    }
}

// An adapter with one parameter of each width; it takes writes of the
// stored width and count only.
const char* const kParameterScenario = R"({
    "description": "One adapter with a parameter of each width.",
    "adapters": [{"name": "params", "mac": "02:00:00:00:00:05", "local": true, "mmv": 2,
                  "device_password": "PARAMS-DEVICE-PASSWORD",
                  "parameters": {"92": {"width": 2, "values": [60]},
                                 "200": {"width": 1, "values": [0, 0, 0]},
                                 "300": {"width": 3, "values": [0]},
                                 "301": {"width": 4, "values": [0]}}}]})";

// Works like the multiple-write helper, but it also checks status and width through expectations.
// A failed read therefore fails the test at once, besides returning 0xFFFFFFFF.
uint32_t ReadBack(uint16_t id, uint32_t expectedWidth, uint16_t index) {
    tS_APFW_GET_PARAM_Result result;
    Exec_APFW_GET_PARAM(id, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.cnf.width, expectedWidth);
    const uint32_t value = index < result.cnf.count ? result.cnf.values[index] : 0xFFFFFFFF;
    Free_APFW_GET_PARAM_CNF(&result.cnf);
    return value;
}

TEST(ApfwSetParamEndToEnd, EachFormWritesWhatReadsBack) {
    keyparamtest::ScenarioSession session(kParameterScenario, "02:00:00:00:00:05", "PARAMS-DEVICE-PASSWORD");
    ASSERT_TRUE(session.Opened());
    tS_APFW_SET_PARAM_Result result;

    // This is the first request under 0xA058 in the session: 92, width 2, count 1, then 0x8123 low
    // byte first.
    Exec_APFW_SET_U16_PARAM({92, 2, 1, &kStandby}, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_TRUE(keyparamtest::IsSentPayload(SentPayload(session, 0xA058, 1), "5C 00 02 01 00 23 81"));
    EXPECT_EQ(ReadBack(92, 2, 0), 0x8123u);

    // Parameter 200 holds three bytes, so all three are written, and index 1 reads back 0xFF.
    Exec_APFW_SET_U8_PARAM({200, 1, 3, kBytes}, &result);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(ReadBack(200, 1, 1), 0xFFu);

    Exec_APFW_SET_U24_PARAM({300, 3, 1, &kWide}, &result);
    EXPECT_EQ(result.result_code, 0u);
    // This is the third 0xA058 request, after the 16- and 8-bit writes. It carries the 24-bit
    // value as EF CD AB 00.
    EXPECT_TRUE(keyparamtest::IsSentPayload(SentPayload(session, 0xA058, 3), "2C 01 03 01 00 EF CD AB 00"));
    EXPECT_EQ(ReadBack(300, 3, 0), 0xABCDEFu);

    Exec_APFW_SET_U32_PARAM({301, 4, 1, &kWord}, &result);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(ReadBack(301, 4, 0), 0x11223344u);

    // A write of another width than the stored one is refused, not an error.
    Exec_APFW_SET_U32_PARAM({92, 4, 1, &kWord}, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 1u);
    // The refused write leaves 92 at 0x8123, still stored with width 2.
    EXPECT_EQ(ReadBack(92, 2, 0), 0x8123u);
}

// Source of values for the too-long rows; counts up to 30,000 read from it.
const std::vector<uint8_t> kThirtyThousandBytes(30000, 0x5A);

// A request is sent as at most sixteen fragments: 23,917 bytes below the
// L2 layer. With MMV 1 that is the length, identifier, payload (5 header
// bytes and the values), CRC and padding to whole blocks plus one, and a
// 16-byte initialisation vector in front: 23,860 one-byte values fill
// sixteen fragments, one more value needs a seventeenth. A longer request is
// refused before anything is sent, without waiting for a time-out (10 s per
// attempt for this type).
std::function<void(tS_APFW_SET_PARAM_Result*)> WriteBytes(uint16_t id, uint16_t count) {
    // Defers the write so it runs inside the row's MMV scope and against the opened session.
    return [id, count](tS_APFW_SET_PARAM_Result* result) {
        Exec_APFW_SET_U8_PARAM({id, 1, count, kThirtyThousandBytes.data()}, result);
    };
}

TEST(ApfwSetParamEndToEnd, TooLongAWriteIsRefusedAtOnceAndNotSent) {
    struct TRow {
        const char* name;
        unsigned char mmv;
        std::function<void(tS_APFW_SET_PARAM_Result*)> run;
        int32_t status;
    };
    // Only the last row reaches the adapter. Parameter 200 holds three bytes, so the adapter
    // refuses that count while the status is decoded. The session's logs are checked once, after
    // all rows have run.
    const TRow rows[] = {
        {"30000 one-byte values", 2, WriteBytes(70, 30000), PLCMGMT_STATUS_REQUEST_TOO_LONG},
        {"23861 one-byte values under MMV 1", 1, WriteBytes(200, 23861), PLCMGMT_STATUS_REQUEST_TOO_LONG},
        {"more words than a packet holds", 2,
         [](tS_APFW_SET_PARAM_Result* result) {
             Exec_APFW_SET_U32_PARAM({301, 4, 16400, kTooManyWords.data()}, result);
         },
         PLCMGMT_STATUS_REQUEST_TOO_LONG},
        {"multiple write of 30000 one-byte values", 2,
         [](tS_APFW_SET_PARAM_Result* result) {
             tS_APFW_PARAM_NODE node{nullptr, 70, 1, 30000, kThirtyThousandBytes.data()};
             const tS_APFW_SET_MULTIPLE_PARAM_REQ req{1, &node};
             Exec_APFW_SET_MULTIPLE_PARAM(&req, result);
         },
         PLCMGMT_STATUS_REQUEST_TOO_LONG},
        // The adapter refuses the count, but the request reached it whole.
        {"23860 one-byte values under MMV 1 fill sixteen fragments", 1, WriteBytes(200, 23860),
         PLCMGMT_STATUS_DECODED},
    };
    keyparamtest::ScenarioSession session(kParameterScenario, "02:00:00:00:00:05", "PARAMS-DEVICE-PASSWORD");
    ASSERT_TRUE(session.Opened());
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        keyparamtest::ScopedMmv mmv(row.mmv);
        // Frames in the capture file before the call. An equal count after the call shows that no
        // frame went out.
        const size_t framesBefore = plctest::ReadPcapFrames(session.Network().PcapPath()).size();
        tS_APFW_SET_PARAM_Result result{};
        const auto start = std::chrono::steady_clock::now();
        row.run(&result);
        EXPECT_EQ(result.status, row.status);
        // Rows that reached the adapter skip the timing and frame checks.
        if (row.status != PLCMGMT_STATUS_REQUEST_TOO_LONG)
            continue;
        // Well below the first attempt's time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(plctest::ReadPcapFrames(session.Network().PcapPath()).size(), framesBefore);
    }
    // Only the 23,860-value write was sent. The multiple write was refused before any 0xA0B8
    // request left.
    EXPECT_EQ(session.Requests(0xA058).size(), 1u);
    EXPECT_TRUE(session.Requests(0xA0B8).empty());
}

}  // namespace
