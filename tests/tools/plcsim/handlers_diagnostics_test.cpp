/*
 * Drives the diagnostic handlers through TSimBench with two linked adapters. Host requests go to
 * the local adapter L, and the answer and any later indications come back as frames, each with a
 * due time. The checks cover channel monitoring of R arriving in fragments at its configured
 * interval, core dump indications after their answer, the lengths of fixed-layout confirmations,
 * and a header parameter that is written and then read back.
 */
#include <gtest/gtest.h>

#include "host_side.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kLocal = Mac("02:00:00:00:00:01");
const TMac kRemote = Mac("02:00:00:00:00:02");

const char* const kScenario = R"({
  "adapters": [
    {"name": "L", "mac": "02:00:00:00:00:01", "device_password": "x", "coredump": {"count": 2, "octets": 100}},
    {"name": "R", "mac": "02:00:00:00:00:02", "device_password": "y",
     "channel_monitor": {"octets": 3000, "count": 2, "interval_ms": 20}}
  ],
  "links": [{"between": ["L", "R"], "mbps": [400, 380]}]
})";

// Channel monitoring of the remote adapter through the local one: the answer
// names the monitored adapter, then the remote sends its indications in
// fragments, fragment byte before FMSN, one FMSN per message.
TEST(DiagnosticHandlersTest, ChannelMonitorIndicationsComeInFragments) {
    TSimBench bench(kScenario);
    // mode, monitor byte, address, option 1, option 2, option 3
    const TSimOutput out =
        bench.Send(HostRequest(kLocal, 2, 0xA040, ClearBody(0x21, Hex("01 05 02 00 00 00 00 02 00 00 00 00"))));
    // One answer comes first, then two monitor messages of 3000 bytes each. Fragmentation cuts
    // each message into 1492, 1467 and 41 bytes, so each one takes three frames.
    ASSERT_EQ(out.frames.size(), 1u + 2 * 3);
    const TAnswer answer = SplitAnswer(out.frames[0].bytes);
    EXPECT_EQ(answer.mmtype, 0xA041);
    // The answer repeats message id 0x21, then a zero byte, then the monitor byte 05 and R's
    // address 02:00:00:00:00:02, while the mode byte 01 of the request is not echoed.
    EXPECT_EQ(TBytes(answer.body.begin(), answer.body.begin() + 11), Hex("21 00 05 02 00 00 00 00 02 00 00"));

    std::vector<uint8_t> fmsns;
    for (size_t message = 0; message < 2; ++message) {
        SCOPED_TRACE(message);
        TBytes body;
        for (size_t i = 0; i < 3; ++i) {
            const TOutgoingFrame& frame = out.frames[1 + 3 * message + i];
            // With interval_ms 20, the first message is due 20,000 µs after the current time and
            // the second 40,000 µs after it. All fragments of one message share their due time.
            EXPECT_EQ(frame.dueUs, bench.NowUs() + 20'000 * (message + 1));
            const TAnswer fragment = SplitAnswer(frame.bytes);
            EXPECT_EQ(fragment.source, kRemote);
            EXPECT_EQ(fragment.mmtype, 0xA042);
            EXPECT_EQ(fragment.mmv, 1);
            EXPECT_EQ(fragment.fragmentByte, 0x20 + i);
            fmsns.push_back(fragment.fmsn);
            body.insert(body.end(), fragment.body.begin(), fragment.body.end());
        }
        ASSERT_EQ(body.size(), 3000u);
        EXPECT_EQ(body[0], 0x21);     // message id of the request
        EXPECT_EQ(body[2], 0x00);     // cells separated by gaps
        // Bytes 489 and 522 hold the counter values 486 and 487 modulo 200, and 32 bytes of 0xEE
        // lie between them.
        EXPECT_EQ(body[489], 486 % 200);
        EXPECT_EQ(TBytes(body.begin() + 490, body.begin() + 522), TBytes(32, 0xEE));
        EXPECT_EQ(body[522], 487 % 200);
        EXPECT_EQ(TBytes(body.begin() + 1002, body.begin() + 1015), TBytes(13, 0xEE));
    }
    // Frames 0 and 2 belong to the first message and share its FMSN. Frame 3 starts the second
    // message with a different one.
    EXPECT_EQ(fmsns[0], fmsns[2]);
    EXPECT_NE(fmsns[0], fmsns[3]);
}

TEST(DiagnosticHandlersTest, SnifferFormNamesTheAdapterFurtherOn) {
    TSimBench bench(kScenario);
    // 0x00, monitor byte, six zeros, 0x0F, sniffer word, address, sniffer byte
    const TSimOutput out = bench.Send(HostRequest(
        kLocal, 2, 0xA040, ClearBody(1, Hex("00 07 00 00 00 00 00 00 0f 01 02 03 04 02 00 00 00 00 02 09"))));
    ASSERT_FALSE(out.frames.empty());
    // The last frame comes from R, the adapter whose address is in the request, and not from L,
    // which received it.
    EXPECT_EQ(SplitAnswer(out.frames.back().bytes).source, kRemote);
}

TEST(DiagnosticHandlersTest, CoreDumpIndicationsFollowTheAnswer) {
    TSimBench bench(kScenario);
    const TSimOutput out = bench.Send(HostRequest(kLocal, 2, 0xA09C, ClearBody(0x30, {0x00})));
    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_EQ(SplitAnswer(out.frames[0].bytes).mmtype, 0xA09D);
    for (uint8_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(int(i));
        const TAnswer indication = SplitAnswer(out.frames[1 + i].bytes);
        EXPECT_EQ(indication.mmtype, 0xA09E);
        // Each indication holds the request's message id, then the configured 100 bytes, whose
        // first two are the sequence number.
        ASSERT_EQ(indication.body.size(), 1u + 100);
        EXPECT_EQ(indication.body[0], 0x30);
        EXPECT_EQ(indication.body[1], i);  // sequence number, little-endian
        EXPECT_EQ(indication.body[2], 0);
    }
}

TEST(DiagnosticHandlersTest, FixedLayoutsHaveTheirLengths) {
    TSimBench bench(kScenario);
    struct Row {
        const char* name;
        uint16_t mmtype;
        TBytes request;
        size_t octets;
    };
    // Packet buffers with one peer: 29 + 6 for the RX link, 3, and 10 for the TX link.
    const Row rows[] = {
        {"packet buffers", 0xA060, {0x07, 0x00}, 29 + 6 + 3 + 10},
        {"TR-069 counters", 0xA094, {}, 140},
        {"tone information", 0xA090, Hex("02 00 00 00 00 02"), 2 + 1155},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto answer = bench.Ask(kLocal, row.mmtype, row.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->mmtype, row.mmtype + 1);
        // Short payloads are padded. The 60-byte minimum frame minus the 14 + 8 header leaves 38
        // bytes, and one of those is the message id, so the payload is at least 37 bytes.
        EXPECT_EQ(answer->payload.size(), std::max<size_t>(row.octets, 37));
    }
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA060, {0x07, 0x00}, 29)[28], 1);  // one RX link
    // The first two bytes 83 04 are 0x0483, which is 1155 little-endian: the length of the tone
    // data counted in the row above.
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA090, Hex("02 00 00 00 00 02"), 2), Hex("83 04"));
}

TEST(DiagnosticHandlersTest, HeaderParametersAreStored) {
    TSimBench bench(kScenario);
    // Parameter 5 reads as zeros before the write, so the later 44 33 22 11 can only come from the
    // 0xA07C request.
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA078, Hex("05 00 00 00 00 00 00 00"), 4), Hex("00 00 00 00"));
    // parameter 5, count 4, value 0x11223344
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA07C, Hex("05 00 00 00 04 00 00 00 44 33 22 11"), 1), Hex("00"));
    EXPECT_EQ(bench.Confirmation(kLocal, 0xA078, Hex("05 00 00 00 00 00 00 00"), 4), Hex("44 33 22 11"));
}

}  // namespace
}  // namespace plcsim
