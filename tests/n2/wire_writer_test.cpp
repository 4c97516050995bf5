/*
 * Checks that TWireWriter appends fields to a TOctetStream after whatever bytes the stream already
 * holds, each in the byte order its method names. An optional limit caps the total size of the
 * stream, and a field that would cross it is dropped whole. That failure is permanent, so every
 * later field is dropped too, even one that would fit. Filling the limit exactly is fine. The
 * stream's own capacity also caps writing, whatever limit the writer was given.
 */
#include "n2/wire_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "n2/octet_stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the stream's whole contents into a vector so that one comparison checks every byte and
// the length.
Bytes BytesOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

TEST(WireWriterTest, WritesFieldsInTheirByteOrderBehindWhatIsThere) {
    TOctetStream out;
    out.push_back(static_cast<unsigned char>(0xEE));
    TWireWriter writer(out);
    const unsigned char mac[6] = {0x00, 0x0B, 0x5D, 0xAA, 0xBB, 0xCC};
    const unsigned char raw[3] = {0x01, 0x02, 0x03};
    writer.PutU8(0x01);
    writer.PutU16Le(0x1234);
    writer.PutU16Be(0x88E1);
    writer.PutU32Le(0x12345678);
    writer.PutMac(mac);
    writer.PutBytes(raw, sizeof raw);
    writer.PutFill(0x00, 2);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(BytesOf(out), (Bytes{
                                0xEE,                                // there before
                                0x01,                                // u8
                                0x34, 0x12,                          // u16 little-endian
                                0x88, 0xE1,                          // u16 big-endian (an EtherType)
                                0x78, 0x56, 0x34, 0x12,              // u32 little-endian
                                0x00, 0x0B, 0x5D, 0xAA, 0xBB, 0xCC,  // MAC
                                0x01, 0x02, 0x03,                    // bytes
                                0x00, 0x00,                          // fill
                            }));
}

// A field that does not fit is not written at all, and nothing after it
// is, even a field that would fit.
TEST(WireWriterTest, AFieldPastTheLimitFailsTheWriterForGood) {
    // The six bytes only give PutMac and PutBytes something to read; what the rows check is that
    // none of them reaches the stream.
    const unsigned char mac[6] = {1, 2, 3, 4, 5, 6};
    struct TRow {
        const char* name;
        size_t limit;
        void (*put)(TWireWriter&, const unsigned char*);
    };
    const TRow rows[] = {
        {"u8 at a full stream", 1, [](TWireWriter& w, const unsigned char*) { w.PutU8(1); }},
        {"u16 with one byte left", 2, [](TWireWriter& w, const unsigned char*) { w.PutU16Le(0x0102); }},
        {"big-endian u16 with one byte left", 2, [](TWireWriter& w, const unsigned char*) { w.PutU16Be(1); }},
        {"u32 with three bytes left", 4, [](TWireWriter& w, const unsigned char*) { w.PutU32Le(1); }},
        {"MAC with five bytes left", 6, [](TWireWriter& w, const unsigned char* m) { w.PutMac(m); }},
        {"bytes with none left", 1, [](TWireWriter& w, const unsigned char* m) { w.PutBytes(m, 1); }},
        {"fill one byte too long", 3, [](TWireWriter& w, const unsigned char*) { w.PutFill(0, 3); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TOctetStream out;
        // The limit counts the bytes in the stream. The first PutU8 takes one byte, so each row
        // leaves one byte too few for its field: for u32 the limit is 4, leaving 3 where 4 are
        // needed; for the fill the limit is 3, leaving 2 where 3 are needed.
        TWireWriter writer(out, row.limit);
        writer.PutU8(0xAA);
        ASSERT_TRUE(writer.Ok());
        row.put(writer, mac);
        EXPECT_FALSE(writer.Ok());
        writer.PutU8(0xBB);  // would fit, but the writer has failed
        EXPECT_FALSE(writer.Ok());
        // The failing field writes none of its bytes, not even the leading ones that would have
        // fitted.
        EXPECT_EQ(BytesOf(out), Bytes{0xAA});  // the byte before the failing field
    }
}

TEST(WireWriterTest, ExactlyFillingTheLimitIsFine) {
    TOctetStream out;
    // 2 + 4 + 1 = 7 bytes, so the last PutU8 lands exactly on the limit and must still count as a
    // success.
    TWireWriter writer(out, 7);
    writer.PutU16Be(0x0102);
    writer.PutU32Le(0x06050403);
    writer.PutU8(0x07);
    EXPECT_TRUE(writer.Ok());
    EXPECT_EQ(BytesOf(out), (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
}

// The stream's own limit holds whatever limit is asked for: the stream
// asserts rather than grow past it.
TEST(WireWriterTest, NeverGrowsTheStreamPastWhatItHolds) {
    TOctetStream out;
    TWireWriter writer(out, 1000000);
    // 0xFFFF = 65535 bytes is what the stream is expected to hold. The next byte fails even though
    // it is far below the writer's limit of 1000000, and the stream does not grow.
    const Bytes block(0xFFFF, 0x5A);
    writer.PutBytes(block.data(), block.size());
    EXPECT_TRUE(writer.Ok());
    writer.PutU8(1);
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(out.size(), 0xFFFF);
}

}  // namespace
