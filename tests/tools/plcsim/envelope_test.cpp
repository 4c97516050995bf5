#include "envelope.h"

#include <gtest/gtest.h>

#include "text_format.h"

namespace plcsim {
namespace {

// Message key of the default device password.
const TKey16 kKey = {0xB1, 0xFB, 0x35, 0x13, 0xE1, 0xDA, 0x9B, 0xB2, 0xBC, 0x86, 0xCE, 0xD8, 0x3B, 0xCB, 0xD5, 0x1B};

TBytes Hex(const char* text) {
    return *ParseHex(text);
}

// IV 00..0F, then the AES-128-CBC ciphertext (made with the openssl command
// line tool) of:
//   0a 00                         length 10: id and nine payload bytes
//   05                            message id
//   01 02 03 04 05 06 07 08 09    payload
//   02 1c 45 a3                   CRC-32 0xA3451C02, little-endian
//   a5 x 16                       padding
const char* const kSixteenPadding =
    "000102030405060708090a0b0c0d0e0f"
    "cb26574e9fbe8e146ce6ca17ff3267e6d7354329c0422c3e3705dd441e5122c1";
// The same with 32 padding bytes: one block too many.
const char* const kThirtyTwoPadding =
    "000102030405060708090a0b0c0d0e0f"
    "cb26574e9fbe8e146ce6ca17ff3267e6d7354329c0422c3e3705dd441e5122c1"
    "45f4baf453db679f6c67fb9e929429e4";

TEST(EnvelopeTest, PaddingMakesWholeBlocksAtLeastSixteenBeyondTheBody) {
    struct Row {
        size_t bodyOctets;  // message id plus payload
        size_t plainOctets;
    };
    // 2 + 10 + 4 + 16 = 32; 26 and 27 bytes: 48 and 64.
    for (const Row& row : {Row{1, 32}, Row{10, 32}, Row{11, 48}, Row{26, 48}, Row{27, 64}, Row{42, 64}}) {
        SCOPED_TRACE(row.bodyOctets);
        const size_t padding = EnvelopePaddingOctets(row.bodyOctets);
        EXPECT_EQ(2 + row.bodyOctets + 4 + padding, row.plainOctets);
        EXPECT_GE(padding, 16u);
        EXPECT_LE(padding, 31u);
    }
}

TEST(EnvelopeTest, OpensALiteralEnvelope) {
    const TBytes sealed = Hex(kSixteenPadding);
    TEnvelopeCodec codec;
    TOpenedEnvelope opened;
    ASSERT_EQ(codec.Open(kKey, sealed.data(), sealed.size(), opened), EEnvelopeResult::OK);
    EXPECT_EQ(opened.messageId, 0x05);
    EXPECT_EQ(opened.payload, Hex("010203040506070809"));
}

TEST(EnvelopeTest, RejectsWhatDoesNotOpen) {
    TKey16 otherKey = kKey;
    otherKey[0] ^= 0x01;
    const TBytes good = Hex(kSixteenPadding);
    TBytes flippedCrc = good;
    // A bit flipped in the IV flips the same bit of the first plaintext block
    // and nothing else; byte 12 of that block is the CRC's first byte.
    flippedCrc[12] ^= 0x01;
    struct Row {
        const char* name;
        TBytes sealed;
        TKey16 key;
        EEnvelopeResult expected;
    };
    const Row rows[] = {
        {"empty", {}, kKey, EEnvelopeResult::BAD_SIZE},
        {"IV only", TBytes(good.begin(), good.begin() + 16), kKey, EEnvelopeResult::BAD_SIZE},
        {"partial block", TBytes(good.begin(), good.end() - 1), kKey, EEnvelopeResult::BAD_SIZE},
        {"CRC bit flipped", flippedCrc, kKey, EEnvelopeResult::BAD_CRC},
        {"thirty-two padding bytes", Hex(kThirtyTwoPadding), kKey, EEnvelopeResult::BAD_PADDING},
    };
    TEnvelopeCodec codec;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TOpenedEnvelope opened;
        EXPECT_EQ(codec.Open(row.key, row.sealed.data(), row.sealed.size(), opened), row.expected);
    }
    TOpenedEnvelope opened;
    const EEnvelopeResult wrongKey = codec.Open(otherKey, good.data(), good.size(), opened);
    EXPECT_TRUE(wrongKey == EEnvelopeResult::BAD_CRC || wrongKey == EEnvelopeResult::BAD_LENGTH);
}

TEST(EnvelopeTest, SealedBodiesOpenAndHaveTheRuleSize) {
    TEnvelopeCodec codec;
    std::mt19937_64 random(7);
    for (size_t payloadOctets : {0u, 9u, 25u, 26u, 1300u}) {
        SCOPED_TRACE(payloadOctets);
        TBytes payload(payloadOctets);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 7);
        const TBytes sealed = codec.Seal(kKey, 0x42, payload, random);
        EXPECT_EQ(sealed.size(), 16 + 2 + (payloadOctets + 1) + 4 + EnvelopePaddingOctets(payloadOctets + 1));
        TOpenedEnvelope opened;
        ASSERT_EQ(codec.Open(kKey, sealed.data(), sealed.size(), opened), EEnvelopeResult::OK);
        EXPECT_EQ(opened.messageId, 0x42);
        EXPECT_EQ(opened.payload, payload);
        const TBytes corrupted = codec.Seal(kKey, 0x42, payload, random, true);
        EXPECT_EQ(codec.Open(kKey, corrupted.data(), corrupted.size(), opened), EEnvelopeResult::BAD_CRC);
    }
}

}  // namespace
}  // namespace plcsim
