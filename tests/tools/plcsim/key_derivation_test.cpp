#include "key_derivation.h"

#include <gtest/gtest.h>

namespace plcsim {
namespace {

TEST(KeyDerivationTest, NetworkKeyOfTheHomePlugAvPassword) {
    const TKey16 expected = {0x50, 0xD3, 0xE4, 0x93, 0x3F, 0x85, 0x5B, 0x70,
                             0x40, 0x78, 0x4D, 0xF8, 0x15, 0xAA, 0x8D, 0xB7};
    EXPECT_EQ(DeriveNmk("HomePlugAV"), expected);
}

// Expected values computed with an independent PBKDF1-SHA-256 (Python hashlib)
// from the salts and pass phrase of the key-derivation rules.
TEST(KeyDerivationTest, AccessAndMessageKeyOfTheDefaultDevicePassword) {
    const TKey16 dak = {0x92, 0x25, 0x34, 0xD8, 0xB3, 0x95, 0xD2, 0xD8,
                        0xDD, 0xFF, 0x3B, 0x2F, 0x0E, 0x51, 0xA5, 0x0A};
    const TKey16 messageKey = {0xB1, 0xFB, 0x35, 0x13, 0xE1, 0xDA, 0x9B, 0xB2,
                               0xBC, 0x86, 0xCE, 0xD8, 0x3B, 0xCB, 0xD5, 0x1B};
    EXPECT_EQ(kMessageKeyPassPhrase.size(), 54u);
    EXPECT_EQ(DeriveDak(kDefaultDevicePassword, false), dak);
    EXPECT_EQ(DeriveMessageKey(dak, false), messageKey);
}

// The legacy derivation stops the first hash at a zero byte. A password has
// none, so both give the same access key; the access key of "pw1" has one
// (95 AC 00 ...), so the message keys part.
TEST(KeyDerivationTest, LegacyDerivationDiffersOnlyAfterAZeroByte) {
    const TKey16 dak = DeriveDak("pw1", false);
    EXPECT_EQ(DeriveDak("pw1", true), dak);
    ASSERT_EQ(dak[2], 0x00);
    const TKey16 modern = {0x6C, 0x87, 0xE8, 0x87, 0x14, 0x51, 0x03, 0x36,
                           0x9C, 0x65, 0x07, 0xF2, 0x54, 0x86, 0x4C, 0xA9};
    const TKey16 legacy = {0xCF, 0x53, 0x7A, 0x0E, 0x21, 0xCD, 0x88, 0x95,
                           0xD2, 0x84, 0x4D, 0x1F, 0x00, 0x97, 0xEC, 0xC7};
    EXPECT_EQ(DeriveMessageKey(dak, false), modern);
    EXPECT_EQ(DeriveMessageKey(dak, true), legacy);
}

// The derived part of the HomePlugAV NID ends in 0x3A: its upper nibble moves
// to the low bits and the security level goes to bits 4 and 5.
TEST(KeyDerivationTest, NetworkIdentifierCarriesTheSecurityLevel) {
    const TKey16 nmk = DeriveNmk("HomePlugAV");
    struct Row {
        uint8_t level;
        uint8_t lastByte;
    };
    for (const Row& row : {Row{0, 0x03}, Row{1, 0x13}, Row{2, 0x23}, Row{3, 0x33}, Row{7, 0x33}}) {
        SCOPED_TRACE(int(row.level));
        const TNid nid = DeriveNid(nmk, row.level);
        const TNid expected = {0xB0, 0xF2, 0xE6, 0x95, 0x66, 0x6B, row.lastByte};
        EXPECT_EQ(nid, expected);
    }
}

}  // namespace
}  // namespace plcsim
