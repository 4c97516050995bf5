/*
 * Checks how a message body is cut into Ethernet frames and joined again. FragmentSizes gives the
 * body bytes of each frame. BuildMessageFrames wraps each share in a header carrying the fragment
 * byte and the FMSN. TFragmentReassembler takes host fragments one at a time with their arrival
 * time in microseconds, and returns the whole body only once an ordered series with a steady count
 * has come in without too long a gap.
 */
#include "fragmentation.h"

#include <gtest/gtest.h>

#include <numeric>

#include "text_format.h"

namespace plcsim {
namespace {

TEST(FragmentationTest, SizesOfTheFragments) {
    struct Row {
        size_t body;
        std::vector<size_t> sizes;
    };
    // The first frame carries 1492 body bytes after 14 + 8 header bytes, and later frames carry
    // 1495 after 14 + 5, so each is 1514 bytes in all. The last frame never drops below 41 bytes
    // (14 + 5 + 41 = 60), so the previous frame gives some up. For 1493 bytes that means 1452 and
    // 41, and for 3000 it means 1492, then 3000 - 1492 - 41 = 1467, then 41.
    const Row rows[] = {
        {60, {60}},
        {1492, {1492}},
        {1493, {1452, 41}},
        {1533, {1492, 41}},
        {1534, {1492, 42}},
        {3000, {1492, 1467, 41}},
        {3028, {1492, 1495, 41}},
        {3029, {1492, 1495, 42}},
        {kMaxFragmentedBodyOctets, std::vector<size_t>{1492, 1495, 1495, 1495, 1495, 1495, 1495, 1495, 1495, 1495,
                                                       1495, 1495, 1495, 1495, 1495, 1495}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(FragmentSizes(row.body), row.sizes);
    }
}

TOutboundHeader IndicationHeader() {
    TOutboundHeader header;
    header.destination = *ParseMac("32:99:41:D2:F8:38");
    header.source = *ParseMac("02:00:00:00:00:01");
    header.mmv = 1;
    header.mmtype = 0xA042;
    return header;
}

// The host reads the fragment byte first and the FMSN second.
TEST(FragmentationTest, ThreeFragmentsCarryCountNumberAndOneFmsn) {
    TBytes body(3000);
    // uint8_t values wrap every 256 bytes, so a body joined at a wrong offset no longer equals the
    // original.
    std::iota(body.begin(), body.end(), uint8_t{0});
    const std::vector<TBytes> frames = BuildMessageFrames(IndicationHeader(), body, 0x5A);
    ASSERT_EQ(frames.size(), 3u);
    // Only the first frame holds the three OUI bytes 00 1f 84 after the fragment byte and FMSN,
    // which is why its header is 8 bytes and the others 5.
    const size_t expectedOctets[] = {14 + 8 + 1492, 14 + 5 + 1467, 14 + 5 + 41};
    TBytes joined;
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const TBytes& frame = frames[i];
        ASSERT_EQ(frame.size(), expectedOctets[i]);
        EXPECT_EQ(frame[17], 0x20 + i);  // two more after the first; number i
        EXPECT_EQ(frame[18], 0x5A);
        const size_t bodyStart = i == 0 ? 22 : 19;
        if (i == 0) {
            EXPECT_EQ(TBytes(frame.begin() + 19, frame.begin() + 22), *ParseHex("00 1f 84"));
        }
        joined.insert(joined.end(), frame.begin() + static_cast<std::ptrdiff_t>(bodyStart), frame.end());
    }
    EXPECT_EQ(joined, body);
}

TEST(FragmentationTest, ASmallMessageIsOneFrameWithoutFragmentField) {
    const std::vector<TBytes> frames = BuildMessageFrames(IndicationHeader(), TBytes(100, 0x11), 0x5A);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 14 + 8 + 100u);
    EXPECT_EQ(frames[0][17], 0x00);
    EXPECT_EQ(frames[0][18], 0x00);
}

// Every fragment has the same source and FMSN, so the rows differ only in fragment byte and
// arrival time.
TInboundFrame HostFragment(uint8_t fmsn, uint8_t fragmentByte, TBytes body) {
    TInboundFrame fragment;
    fragment.source = *ParseMac("32:99:41:D2:F8:38");
    fragment.mmtype = 0xA0B8;
    fragment.fmsn = fmsn;
    fragment.fragmentByte = fragmentByte;
    fragment.body = std::move(body);
    return fragment;
}

TEST(FragmentationTest, ReassemblesInOrderFragmentsOnly) {
    struct Step {
        uint8_t fragmentByte;
        uint64_t atUs;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool completes;
    };
    // In "count changes", 0x31 announces a different last fragment number in the middle of a
    // message. A gap of exactly 2,000,000 µs between fragments is still accepted, and one
    // microsecond more is not.
    const Row rows[] = {
        {"in order", {{0x20, 0}, {0x21, 1000}, {0x22, 2000}}, true},
        {"1 after 2", {{0x20, 0}, {0x22, 1000}, {0x21, 2000}}, false},
        {"2 without 0", {{0x21, 0}, {0x22, 1000}}, false},
        {"count changes", {{0x20, 0}, {0x31, 1000}, {0x22, 2000}}, false},
        {"gap of two seconds is fine", {{0x20, 0}, {0x21, 2'000'000}, {0x22, 4'000'000}}, true},
        {"gap above two seconds", {{0x20, 0}, {0x21, 2'000'001}, {0x22, 2'000'002}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TFragmentReassembler reassembler;
        std::optional<TBytes> whole;
        // Each fragment's single body byte is its own fragment byte, so the joined result shows
        // the order. whole keeps only the result of the last Add.
        for (const Step& step : row.steps)
            whole = reassembler.Add(HostFragment(3, step.fragmentByte, {step.fragmentByte}), step.atUs);
        EXPECT_EQ(whole.has_value(), row.completes);
        if (whole) {
            EXPECT_EQ(*whole, (TBytes{0x20, 0x21, 0x22}));
        }
    }
}

}  // namespace
}  // namespace plcsim
