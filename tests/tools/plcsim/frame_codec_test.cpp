#include "frame_codec.h"

#include <gtest/gtest.h>

#include "text_format.h"

namespace plcsim {
namespace {

TBytes Hex(const char* text) {
    return *ParseHex(text);
}

// A request as the host sends it: MMV 2, APFW_GET_PARAM for parameter 41.
const char* const kGetParameterRequest =
    "02 00 00 00 00 01"  // destination: the adapter
    "32 99 41 d2 f8 38"  // source: the host
    "89 12"              // EtherType
    "02"                 // MMV
    "5c a0"              // MMTYPE 0xA05C, little-endian
    "00 00"              // FMSN, fragment byte: a single frame
    "00 1f 84"           // OUI
    "07"                 // message id
    "29 00"              // parameter 41
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

TEST(FrameCodecTest, SplitsARequestAtItsManagementHeader) {
    const TBytes frame = Hex(kGetParameterRequest);
    ASSERT_EQ(frame.size(), 60u);
    TInboundFrame parsed;
    ASSERT_EQ(ParseInboundFrame(frame.data(), frame.size(), parsed), EFrameParse::OK);
    EXPECT_EQ(FormatMac(parsed.destination), "02:00:00:00:00:01");
    EXPECT_EQ(FormatMac(parsed.source), "32:99:41:D2:F8:38");
    EXPECT_EQ(parsed.etherType, 0x8912);
    EXPECT_EQ(parsed.mmv, 2);
    EXPECT_EQ(parsed.mmtype, 0xA05C);
    EXPECT_FALSE(parsed.IsFragment());
    ASSERT_EQ(parsed.body.size(), 38u);
    EXPECT_EQ(parsed.body[0], 0x07);
    EXPECT_EQ(parsed.body[1], 0x29);
}

// The host writes the FMSN first and the fragment byte second; a later
// fragment has no OUI.
TEST(FrameCodecTest, ReadsTheHostsFragmentField) {
    const TBytes frame = Hex(
        "02 00 00 00 00 01 32 99 41 d2 f8 38 89 12"
        "01 b8 a0"
        "09"     // FMSN
        "21"     // fragment 1 of 2
        "aa bb cc");
    TInboundFrame parsed;
    ASSERT_EQ(ParseInboundFrame(frame.data(), frame.size(), parsed), EFrameParse::OK);
    EXPECT_EQ(parsed.fmsn, 0x09);
    EXPECT_EQ(parsed.FragmentNumber(), 1);
    EXPECT_EQ(parsed.LastFragmentNumber(), 2);
    EXPECT_EQ(parsed.body, Hex("aa bb cc"));
}

TEST(FrameCodecTest, RejectsFramesThatAreNotWholeManagementHeaders) {
    const TBytes good = Hex(kGetParameterRequest);
    TBytes badOui = good;
    badOui[21] = 0x85;
    TBytes ip = good;
    ip[12] = 0x08;
    ip[13] = 0x00;
    struct Row {
        const char* name;
        TBytes frame;
        EFrameParse expected;
    };
    const Row rows[] = {
        {"empty", {}, EFrameParse::TOO_SHORT},
        {"Ethernet header cut", TBytes(good.begin(), good.begin() + 13), EFrameParse::TOO_SHORT},
        {"IPv4", ip, EFrameParse::FOREIGN_ETHERTYPE},
        {"management header cut", TBytes(good.begin(), good.begin() + 18), EFrameParse::TOO_SHORT},
        {"OUI cut", TBytes(good.begin(), good.begin() + 21), EFrameParse::TOO_SHORT},
        {"OUI 00 1F 85", badOui, EFrameParse::BAD_OUI},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TInboundFrame parsed;
        EXPECT_EQ(ParseInboundFrame(row.frame.data(), row.frame.size(), parsed), row.expected);
    }
}

TEST(FrameCodecTest, BuildsAnswersPaddedToSixtyBytes) {
    TOutboundHeader header;
    header.destination = *ParseMac("32:99:41:D2:F8:38");
    header.source = *ParseMac("02:00:00:00:00:01");
    header.mmv = 2;
    header.mmtype = 0xA05D;
    EXPECT_EQ(BuildFrame(header, Hex("07 02 01 00 3c 00")),
              Hex("32 99 41 d2 f8 38"  // to the host
                  "02 00 00 00 00 01"  // from the adapter
                  "89 12 02 5d a0"     // EtherType, MMV, MMTYPE 0xA05D
                  "00 00 00 1f 84"     // single frame, OUI
                  "07 02 01 00 3c 00"  // id, width 2, count 1, value 0x003C
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));

    header.etherType = kEtherTypeHomePlugAv;
    header.mmtype = 0x6049;
    header.withOui = false;
    const TBytes standard = BuildFrame(header, Hex("00"));
    ASSERT_EQ(standard.size(), 60u);
    EXPECT_EQ(TBytes(standard.begin() + 12, standard.begin() + 20), Hex("88 e1 02 49 60 00 00 00"));
}

}  // namespace
}  // namespace plcsim
