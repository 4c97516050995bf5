/*
 * Checks that TWireReader reads each field in the byte order its name gives while moving one
 * cursor through a buffer or a TOctetStream, and that the first read past the end fails the reader
 * for good. After that failure the read returns zero, nothing is left, and later reads give zeros
 * even though bytes were still there. A null buffer counts as empty whatever length comes with it.
 */
#include "n2/wire_reader.h"

#include <gtest/gtest.h>

#include "n2/octet_stream.h"

namespace {

TEST(WireReaderTest, ReadsFieldsInTheirByteOrder) {
    const unsigned char bytes[] = {
        0x01,                                // u8
        0x34, 0x12,                          // u16 little-endian
        0x89, 0x12,                          // u16 big-endian (an EtherType)
        0x03, 0x02, 0x01,                    // u24 little-endian
        0x78, 0x56, 0x34, 0x12,              // u32 little-endian
        0x00, 0x1F, 0x84, 0x00,              // u32 big-endian
        0x00, 0x0B, 0x5D, 0xAA, 0xBB, 0xCC,  // MAC
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64 little-endian
    };
    // Each read moves the cursor by its width: 1+2+2+3+4+4+6+8 = 30 bytes, exactly the buffer, so
    // nothing is left at the end.
    TWireReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.ReadU8(), 0x01);
    EXPECT_EQ(in.ReadU16Le(), 0x1234);
    EXPECT_EQ(in.ReadU16Be(), 0x8912);
    EXPECT_EQ(in.ReadU24Le(), 0x010203u);
    EXPECT_EQ(in.ReadU32Le(), 0x12345678u);
    EXPECT_EQ(in.ReadU32Be(), 0x001F8400u);
    EXPECT_EQ(in.ReadMac(), (std::array<uint8_t, 6>{0x00, 0x0B, 0x5D, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(in.ReadU64Le(), 0x0102030405060708ull);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(WireReaderTest, ShortReadFailsForGoodAndReturnsZero) {
    const unsigned char bytes[] = {0xAA, 0xBB, 0xCC};
    TWireReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.ReadU8(), 0xAA);
    EXPECT_EQ(in.ReadU32Le(), 0u);  // only two bytes left
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(in.ReadU8(), 0);  // sticky: the bytes still there are not handed out
    // Both bytes start as 1, so zeros after the call show that a failed reader writes zeros into
    // the destination.
    unsigned char out[2] = {1, 1};
    in.ReadBytes(out, sizeof out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

TEST(WireReaderTest, SkipAndLengthsFromTheWireAreBounded) {
    const unsigned char bytes[] = {0x02, 0xAA, 0xBB};
    TWireReader in(bytes, sizeof bytes);
    const uint8_t count = in.ReadU8();
    // count is 2, which is exactly what is left, so this skip ends at the last byte and the reader
    // stays good.
    in.Skip(count);
    EXPECT_TRUE(in.Ok());
    in.Skip(static_cast<size_t>(-1));  // a huge length never wraps the cursor
    EXPECT_FALSE(in.Ok());
}

TEST(WireReaderTest, ReadsAStreamAndToleratesNoBytes) {
    const unsigned char raw[] = {0x51, 0xA0};
    const TOctetStream stream(raw, sizeof raw);
    TWireReader fromStream(stream);
    EXPECT_EQ(fromStream.ReadU16Le(), 0xA051);

    // A null pointer with length 10 gives no bytes at all, so the first read fails.
    TWireReader nothing(nullptr, 10);
    EXPECT_EQ(nothing.Remaining(), 0u);
    EXPECT_EQ(nothing.ReadU8(), 0);
    EXPECT_FALSE(nothing.Ok());
}

}  // namespace
