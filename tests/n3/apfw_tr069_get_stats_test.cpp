/*
 * Checks how a 140-byte statistics answer is decoded into twenty counters of eight or four bytes.
 * kOffsets gives where each counter starts, and kCounters reads the matching field in the same
 * order. Each counter's width is the gap to the next offset, or to the end of the answer for the
 * last one. The tests decode a numbered answer and compare each field with the bytes at its
 * offset. They also check that a short answer is refused, and read the simulated adapter's
 * counters end to end.
 */
#include "n3/apfw_tr069_get_stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using TStats = tS_APFW_TR069_GET_STATS_Result;

// Where each counter starts in the answer, in record order.
constexpr size_t kOffsets[] = {0, 8, 16, 24, 32, 36, 40, 48, 56, 60, 64, 72, 80, 88, 96, 100, 108, 116, 124, 132};
// The last counter starts at 132 and runs to 140, eight bytes.
constexpr size_t kAnswerOctets = 140;

const std::function<uint64_t(const TStats&)> kCounters[] = {
    [](const TStats& s) { return s.bytes_sent; },
    [](const TStats& s) { return s.bytes_received; },
    [](const TStats& s) { return s.packets_sent; },
    [](const TStats& s) { return s.packets_received; },
    [](const TStats& s) { return s.errors_sent; },
    [](const TStats& s) { return s.errors_received; },
    [](const TStats& s) { return s.unicast_packets_sent; },
    [](const TStats& s) { return s.unicast_packets_received; },
    [](const TStats& s) { return s.discard_packets_sent; },
    [](const TStats& s) { return s.discard_packets_received; },
    [](const TStats& s) { return s.multicast_packets_sent; },
    [](const TStats& s) { return s.multicast_packets_received; },
    [](const TStats& s) { return s.broadcast_packets_sent; },
    [](const TStats& s) { return s.broadcast_packets_received; },
    [](const TStats& s) { return s.unknown_proto_packets_received; },
    [](const TStats& s) { return s.mpdu_tx_ack; },
    [](const TStats& s) { return s.mpdu_tx_col; },
    [](const TStats& s) { return s.mpdu_tx_failed; },
    [](const TStats& s) { return s.mpdu_rx_ack; },
    [](const TStats& s) { return s.mpdu_rx_failed; },
};
// Keeps the two tables in step, so an added counter needs both an accessor and an offset.
static_assert(std::size(kCounters) == std::size(kOffsets));

// Every byte holds its own offset plus one, so a counter read from the
// wrong place or with the wrong width shows.
Bytes NumberedAnswer(size_t octets) {
    Bytes answer(octets);
    for (size_t i = 0; i < octets; ++i)
        answer[i] = static_cast<uint8_t>(i + 1);
    return answer;
}

// Reads octets bytes from offset as little-endian, starting from the last byte. For example, bytes
// 0x21 0x22 0x23 0x24 at offset 32 give 0x24232221.
uint64_t LittleEndianAt(const Bytes& bytes, size_t offset, size_t octets) {
    uint64_t value = 0;
    for (size_t i = octets; i > 0; --i)
        value = (value << 8) | bytes[offset + i - 1];
    return value;
}

TEST(ApfwTr069GetStatsDecode, TwentyCountersAtTheirOffsets) {
    const Bytes answer = NumberedAnswer(kAnswerOctets);
    TStats result{};
    ASSERT_EQ(keyparamtest::DecodePayload(answer, result, DecodeTr069GetStatsConfirmation), PLCMGMT_STATUS_DECODED);
    for (size_t i = 0; i < std::size(kOffsets); ++i) {
        SCOPED_TRACE(i);
        // errors_sent, at index 4, starts at 32 and the next counter at 36, so it is read as four
        // bytes.
        const size_t end = i + 1 < std::size(kOffsets) ? kOffsets[i + 1] : kAnswerOctets;
        EXPECT_EQ(kCounters[i](result), LittleEndianAt(answer, kOffsets[i], end - kOffsets[i]));
    }
}

TEST(ApfwTr069GetStatsDecode, ShortAnswerIsRefusedAndLeavesTheCounters) {
    TStats result{};
    EXPECT_EQ(keyparamtest::DecodePayload(NumberedAnswer(kAnswerOctets - 1), result, DecodeTr069GetStatsConfirmation),
              PLCMGMT_STATUS_UNEXPECTED);
    // One byte short, the answer is refused, and bytes_sent stays at its initial 0.
    EXPECT_EQ(result.bytes_sent, 0u);
    EXPECT_EQ(keyparamtest::DecodePayload({}, result, DecodeTr069GetStatsConfirmation), PLCMGMT_STATUS_UNEXPECTED);
}

TEST(ApfwTr069GetStatsEndToEnd, ReadsTheAdaptersCounters) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    TStats result;
    Exec_APFW_TR069_GET_STATS(&result);
    // The statistics request carries no payload.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA094, 1), "");
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    // The simulator counts 1000, 2000, ... plus the requests it answered
    // before this one, the same for each counter.
    const uint64_t answered = result.bytes_sent - 1000;
    for (size_t i = 0; i < std::size(kCounters); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kCounters[i](result), (i + 1) * 1000 + answered);
    }
}

}  // namespace
