/*
 * Tests the tone-info command. The request carries only the station's six-byte address. The
 * decoder reads a little-endian 16-bit tone count, then requires all 1155 tone bytes, and clamps
 * the count to the size of the tone array. The end-to-end case runs one exchange with the
 * simulator and checks both the bytes sent and the answer decoded.
 */
#include "n3/apfw_tr069_get_tone_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

// Length of tone_data, and the number of tone bytes that must follow the count before an answer
// decodes.
constexpr size_t kToneOctets = 1155;

TEST(ApfwTr069GetToneInfoRequest, IsTheStationsAddress) {
    const tS_MAC_ADDRESS station = {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
    EXPECT_EQ(keyparamtest::BytesOf(EncodeTr069GetToneInfo(station)), (Bytes{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(ApfwTr069GetToneInfoDecode, CountThenAllToneBytes) {
    Bytes answer = {0x83, 0x04};  // tone_count 1155
    // The repeating pattern 0 to 10 makes a copy that starts even one byte off fail the comparison
    // below.
    for (size_t i = 0; i < kToneOctets; ++i)
        answer.push_back(static_cast<uint8_t>(i % 11));
    answer.push_back(0xEE);  // beyond the tone data: ignored

    auto result = std::make_unique<tS_APFW_TR069_GET_TONE_INFO_Result>();
    ASSERT_EQ(keyparamtest::DecodePayload(answer, *result, DecodeTr069GetToneInfoConfirmation),
              PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result->tone_count, 1155);
    // The tone bytes must equal the answer minus the two count bytes in front and the 0xEE behind.
    EXPECT_EQ(Bytes(result->tone_data, result->tone_data + kToneOctets), Bytes(answer.begin() + 2, answer.end() - 1));

    // Each cut length is refused, and tone_count stays 0 so no partial count leaks out. Lengths 0
    // and 1 leave the count incomplete, 2 holds the count but no tones, and 1156 lacks only the
    // last tone byte.
    for (size_t length : {size_t{0}, size_t{1}, size_t{2}, 2 + kToneOctets - 1}) {
        SCOPED_TRACE(length);
        auto cut = std::make_unique<tS_APFW_TR069_GET_TONE_INFO_Result>();
        EXPECT_EQ(keyparamtest::DecodePayload(Bytes(answer.begin(), answer.begin() + length), *cut,
                                              DecodeTr069GetToneInfoConfirmation),
                  PLCMGMT_STATUS_UNEXPECTED);
        EXPECT_EQ(cut->tone_count, 0);
    }
}

TEST(ApfwTr069GetToneInfoDecode, CountNeverExceedsTheToneArray) {
    struct Row {
        const char* name;
        uint8_t countLow;
        uint8_t countHigh;
        uint16_t expected;
    };
    // Counts are little-endian: 0x0010 is 16 and is kept. 0x0484 is 1156 and 0xFFFF is 65535, and
    // both clamp to 1155.
    const Row rows[] = {
        {"no tones", 0x00, 0x00, 0},
        {"fewer tones than the array", 0x10, 0x00, 16},
        {"exactly the array", 0x83, 0x04, 1155},
        {"one more than the array", 0x84, 0x04, 1155},
        {"largest count", 0xFF, 0xFF, 1155},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes answer = {row.countLow, row.countHigh};  // tone_count, little-endian
        // Every payload has the full tone data, so only the count differs between rows.
        answer.resize(2 + kToneOctets, 0x02);          // tone data
        auto result = std::make_unique<tS_APFW_TR069_GET_TONE_INFO_Result>();
        ASSERT_EQ(keyparamtest::DecodePayload(answer, *result, DecodeTr069GetToneInfoConfirmation),
                  PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result->tone_count, row.expected);
    }
}

TEST(ApfwTr069GetToneInfoEndToEnd, ReadsTheLinkToAStation) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    const tS_MAC_ADDRESS local = {{0x02, 0x00, 0x00, 0x00, 0x00, 0x01}};
    auto result = std::make_unique<tS_APFW_TR069_GET_TONE_INFO_Result>();
    Exec_APFW_TR069_GET_TONE_INFO(local, result.get());
    // The payload logged under message type 0xA090 is the local address passed to the executor,
    // printed as hex.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA090, 1), "02 00 00 00 00 01");
    ASSERT_EQ(result->status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result->tone_count, 1155);
    // A live link: every carrier carries at least one bit.
    for (size_t i = 0; i < kToneOctets; ++i)
        ASSERT_GE(result->tone_data[i], 1) << "carrier " << i;
}

}  // namespace
