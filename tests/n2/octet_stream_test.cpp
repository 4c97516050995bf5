/*
 * Unit tests pin down TOctetStream's byte-level behaviour. Multi-byte values are appended and
 * prepended low byte first, GetNBytes and the toTU readers decode either byte order, and pops take
 * bytes off either end. Copies keep their own bytes, and an out-of-range index or length ends the
 * process with status 1. Each test builds its own stream from a raw array or a preset size and
 * compares whole contents through the Bytes helper.
 */
#include "n2/octet_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the content out through operator[] so that gtest can compare and print a whole stream at
// once; the counter has the same unsigned short type that size() is compared against.
std::vector<unsigned char> Bytes(const TOctetStream& stream) {
    std::vector<unsigned char> bytes;
    for (unsigned short i = 0; i < stream.size(); ++i)
        bytes.push_back(stream[i]);
    return bytes;
}

using ByteList = std::vector<unsigned char>;

TEST(OctetStreamTest, AppendsAndPrependsLowByteFirst) {
    TOctetStream stream;
    stream.push_back(static_cast<unsigned short>(0x1234));
    stream.push_back(0xA1B2C3D4u);
    EXPECT_EQ(Bytes(stream), (ByteList{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));

    TOctetStream front;
    front.push_front(static_cast<unsigned short>(0x1234));
    EXPECT_EQ(Bytes(front), (ByteList{0x34, 0x12}));
    front.push_front(static_cast<unsigned char>(0x99));
    EXPECT_EQ(Bytes(front), (ByteList{0x99, 0x34, 0x12}));

    TOctetStream joined(front);
    // Pushing a whole stream to the front puts its bytes ahead of the existing ones in their own
    // order: joined reads stream's six bytes, then front's 0x99, 0x34, 0x12, then front again from
    // the push_back.
    joined.push_front(stream);
    joined.push_back(front);
    EXPECT_EQ(Bytes(joined),
              (ByteList{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x99, 0x34, 0x12, 0x99, 0x34, 0x12}));
}

struct ReadCase {
    const char* name;
    unsigned short pos;
    unsigned char n;
    // With little set to 1 the byte at pos is the least significant; with 0 it is the most
    // significant. n counts bytes from pos.
    unsigned char little;
    uint64_t expected;
};

TEST(OctetStreamTest, ReadsMultiByteValuesInBothByteOrders) {
    const unsigned char raw[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    const TOctetStream stream(raw, sizeof raw);
    const ReadCase cases[] = {
        {"u16 little at 0", 0, 2, 1, 0x0201},
        {"u16 big at 0", 0, 2, 0, 0x0102},
        {"u24 little at 1", 1, 3, 1, 0x040302},
        {"u24 big at 1", 1, 3, 0, 0x020304},
        {"u32 big at 0", 0, 4, 0, 0x01020304},
        {"u32 little at 5", 5, 4, 1, 0x09080706},
        {"u64 little at 0", 0, 8, 1, 0x0807060504030201ull},
        {"u64 big at 1", 1, 8, 0, 0x0203040506070809ull},
        {"one byte", 8, 1, 1, 0x09},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stream.GetNBytes(row.pos, row.n, row.little), row.expected);
    }
    EXPECT_EQ(stream.toTU16(0, 1), 0x0201);
    EXPECT_EQ(stream.toTU16(0, 0), 0x0102);
    EXPECT_EQ(stream.toTU24(1, 1), 0x040302u);
    EXPECT_EQ(stream.toTU32(0, 0), 0x01020304u);
    // Reading eight bytes from pos 1 takes the last eight bytes, 0x02 to 0x09, so the
    // little-endian value ends in 02.
    EXPECT_EQ(stream.toT64(1, 1), 0x0908070605040302ull);
}

TEST(OctetStreamTest, ReadsUpToTheLastByte) {
    const unsigned char raw[] = {0xAA, 0xBB, 0xCC, 0xDD};
    const TOctetStream stream(raw, sizeof raw);
    EXPECT_EQ(stream.toTU16(2, 1), 0xDDCC);  // exactly pos + 2 bytes
    EXPECT_EQ(stream.toTU32(0, 1), 0xDDCCBBAAu);
    EXPECT_EQ(stream[3], 0xDD);
}

TEST(OctetStreamTest, PopsFromBothEnds) {
    const unsigned char raw[] = {1, 2, 3, 4, 5};
    TOctetStream stream(raw, sizeof raw);
    EXPECT_EQ(Bytes(stream.pop_front(2)), (ByteList{1, 2}));
    EXPECT_EQ(Bytes(stream.pop_back(1)), (ByteList{5}));
    EXPECT_EQ(Bytes(stream), (ByteList{3, 4}));
    // Popping zero bytes yields an empty stream instead of failing.
    EXPECT_EQ(stream.pop_back(0).size(), 0);

    TOctetStream whole(raw, sizeof raw);
    EXPECT_EQ(Bytes(whole.pop_front(whole.size())), (ByteList{1, 2, 3, 4, 5}));
    EXPECT_EQ(whole.size(), 0);
}

TEST(OctetStreamTest, FillFromBufferInsertsAtTheStartInOrder) {
    // The size constructor makes two zero bytes, and the three bytes inserted ahead of them give
    // five.
    TOctetStream stream(static_cast<unsigned short>(2));
    const unsigned char raw[] = {7, 8, 9};
    stream.fillfromBuffer(raw, sizeof raw);
    EXPECT_EQ(Bytes(stream), (ByteList{7, 8, 9, 0, 0}));
    stream.set(0x55, 4);
    EXPECT_EQ(stream[4], 0x55);
    stream.reset();
    EXPECT_EQ(stream.size(), 0);
}

TEST(OctetStreamTest, CopiesAreIndependent) {
    const unsigned char raw[] = {1, 2, 3};
    TOctetStream original(raw, sizeof raw);
    TOctetStream copy(original);
    TOctetStream assigned;
    assigned = original;
    original.set(9, 0);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(assigned[0], 1);
}

// A bad index or length is a contract violation of our own code: the process
// ends with status 1 (the log line itself is checked with the logging).
class OctetStreamDeathTest : public ::testing::Test {
protected:
    // The fast style forks the child at the death statement without re-running the test binary.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(OctetStreamDeathTest, OutOfRangeAccessEndsTheProcess) {
    const unsigned char raw[] = {1, 2, 3, 4};
    TOctetStream stream(raw, sizeof raw);
    TOctetStream empty;
    const auto exitsWithOne = ::testing::ExitedWithCode(1);
    EXPECT_EXIT(stream[4], exitsWithOne, "");
    EXPECT_EXIT(stream.set(0, 4), exitsWithOne, "");
    // Position 3 is a valid index, but a 16-bit read there needs byte 4 too, so the call still
    // ends the process.
    EXPECT_EXIT(stream.toTU16(3, 1), exitsWithOne, "");
    EXPECT_EXIT(empty.toTU16(0, 1), exitsWithOne, "");
    EXPECT_EXIT(stream.GetNBytes(0, 5, 1), exitsWithOne, "");  // n > size, even at pos 0
    // A 32-bit read from pos 1 needs bytes 1 to 4, one past the end.
    EXPECT_EXIT(stream.toTU32(1, 1), exitsWithOne, "");
    EXPECT_EXIT(stream.pop_front(5), exitsWithOne, "");
    EXPECT_EXIT(stream.pop_back(5), exitsWithOne, "");
    // A stream already 0xFFFF bytes long is refused even one more byte.
    TOctetStream full(static_cast<unsigned short>(0xFFFF));
    EXPECT_EXIT(full.push_back(static_cast<unsigned char>(0)), exitsWithOne, "");
}

}  // namespace
