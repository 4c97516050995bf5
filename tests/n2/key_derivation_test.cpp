/*
 * Tests the key derivations of plcmgmt_crypt and the Keymgr primitives against ReferencePbkdf1, a
 * PBKDF1 over SHA-256 built directly on OpenSSL, and against fixed vectors. DAK and DPW are
 * checked as PBKDF1 of text followed by a fixed salt, and the NMK against a fixed key. The legacy
 * form is shown to hash only up to the first zero byte of password and salt. Further cases cover
 * the 72-byte input limit, where a refusal must leave the output untouched, the security-level
 * bits of the NID, the letter mapping of device passwords, and wiping password strings in place.
 */
#include "n2/key_derivation.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the string two hex digits at a time; an odd trailing digit is ignored and an empty string
// gives no bytes.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Takes the characters only, with no terminating zero, so the byte count equals the string length.
Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Hands the tested functions a null pointer for an empty input, so the zero-length cases also
// cover a null pointer with length 0.
const unsigned char* Data(const Bytes& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}

// PBKDF1 written out with OpenSSL's one-shot digest, independently of the
// library's own routine.
Bytes ReferencePbkdf1(const Bytes& input, unsigned int iterations, size_t outOctets) {
    // Sized for the largest digest OpenSSL produces; only the 32 bytes of SHA-256 are filled, so
    // outOctets must not exceed 32.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestOctets = 0;
    // The first round hashes the whole input and each further round hashes the previous digest, so
    // iterations 1 and 0 both give a single SHA-256 of the input.
    EVP_Digest(input.data(), input.size(), digest, &digestOctets, EVP_sha256(), nullptr);
    for (unsigned int i = 1; i < iterations; ++i)
        EVP_Digest(digest, digestOctets, digest, &digestOctets, EVP_sha256(), nullptr);
    // The result is the first outOctets bytes of the final digest.
    return Bytes(digest, digest + outOctets);
}

// Salt that follows the password when a DAK is derived, as DakMatchesIndependentDerivation
// rebuilds it; it holds no zero byte.
const Bytes kDakSalt = FromHex("08856daf7cf58185");
// Salt that follows the text when a device password is derived.
const Bytes kDpwSalt = FromHex("3c915e07d248a61b");

// Takes the first vector by value and appends the second to that copy, so neither argument
// changes.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// GenerateNMK fills 16 bytes; the expected value is a fixed key, also the input of the NID test
// below.
TEST(KeyDerivationTest, NmkOfHomePlugAvIsTheStandardKey) {
    Bytes nmk(16);
    ASSERT_TRUE(plcmgmt_crypt::GenerateNMK("HomePlugAV", nmk.data()));
    EXPECT_EQ(nmk, FromHex("50d3e4933f855b7040784df815aa8db7"));
}

TEST(KeyDerivationTest, DakMatchesIndependentDerivation) {
    struct Row {
        const char* dpw;
        const char* expectedHex;  // computed outside the library; "" takes ReferencePbkdf1's value
    };
    const Row rows[] = {
        {"HomePlugAV0123", "f0e5f9b1234728deb437f4f11b7ffbca"},    // the standard's example password
        {"WQEMTRAZKHBNUVYD", "92182e4694a3cdd227bcf5de0a3fa0fa"},  // the default device password
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/", ""},  // 64, the longest
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dpw);
        const Bytes reference = ReferencePbkdf1(Concat(FromText(row.dpw), kDakSalt), 1000, 16);
        // Rows with an empty expectedHex are checked only against the reference: the empty
        // password, where only the salt is hashed, and the 64-character password, the longest the
        // generators accept.
        const Bytes expected = *row.expectedHex != '\0' ? FromHex(row.expectedHex) : reference;
        Bytes dak(16), legacyDak(16);
        ASSERT_TRUE(plcmgmt_crypt::GenerateDAK(row.dpw, dak.data()));
        ASSERT_TRUE(plcmgmt_crypt::GenerateDAKLegacy(row.dpw, legacyDak.data()));
        EXPECT_EQ(dak, expected);
        // The DAK salt holds no zero byte, so a password without one derives
        // the same key both ways.
        EXPECT_EQ(legacyDak, expected);
    }
}

TEST(KeyDerivationTest, LegacyDerivationStopsAtTheFirstZeroByte) {
    struct Row {
        const char* name;
        Bytes pwd;
        Bytes salt;
        Bytes legacyHashed;  // what the legacy form's first hash covers
    };
    // A zero in the password drops the rest of the password and the whole salt from the legacy
    // hash: a b 0 c d followed by xy hashes only ab. A zero first leaves nothing to hash at all.
    const Row rows[] = {
        {"zero inside the password", {'a', 'b', 0, 'c', 'd'}, FromText("xy"), FromText("ab")},
        {"zero inside the salt", FromText("abc"), {'s', 0, 't'}, FromText("abcs")},
        {"zero first", {0, 'a'}, FromText("salt"), {}},
        {"no zero", FromText("abc"), FromText("salt"), FromText("abcsalt")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 32 output bytes take the whole SHA-256 digest, here after three rounds.
        Bytes legacy(32), plain(32);
        ASSERT_TRUE(KeymgrPbkdf1KeyLegacy(Data(row.pwd), row.pwd.size(), Data(row.salt), row.salt.size(), 3,
                                          legacy.data(), 32));
        ASSERT_TRUE(
            KeymgrPbkdf1Key(Data(row.pwd), row.pwd.size(), Data(row.salt), row.salt.size(), 3, plain.data(), 32));
        EXPECT_EQ(legacy, ReferencePbkdf1(row.legacyHashed, 3, 32));
        // The plain form hashes every byte of password and salt, zeros included.
        EXPECT_EQ(plain, ReferencePbkdf1(Concat(row.pwd, row.salt), 3, 32));
    }
}

TEST(KeyDerivationTest, RefusesKeyInputBeyondSeventyTwoBytes) {
    struct Row {
        size_t pwdOctets;
        size_t saltOctets;
        bool accepted;
    };
    // Password and salt together may reach 72 bytes and no more, however they are split: 64 + 8,
    // 72 + 0 and 0 + 72 pass, 65 + 8, 73 + 0 and 1 + 72 fail, in both forms.
    const Row rows[] = {{64, 8, true}, {72, 0, true}, {0, 72, true}, {65, 8, false}, {73, 0, false}, {1, 72, false}};
    for (const Row& row : rows) {
        for (bool legacy : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.pwdOctets << " + " << row.saltOctets << (legacy ? " legacy" : ""));
            const Bytes pwd(row.pwdOctets, 'p'), salt(row.saltOctets, 's');
            // Prefilled with 0xEE so a refusal can be seen to leave the output unwritten.
            Bytes out(16, 0xEE);
            const bool accepted =
                legacy ? KeymgrPbkdf1KeyLegacy(Data(pwd), pwd.size(), Data(salt), salt.size(), 2, out.data(), 16)
                       : KeymgrPbkdf1Key(Data(pwd), pwd.size(), Data(salt), salt.size(), 2, out.data(), 16);
            EXPECT_EQ(accepted, row.accepted);
            EXPECT_EQ(out, row.accepted ? ReferencePbkdf1(Concat(pwd, salt), 2, 16) : Bytes(16, 0xEE));
        }
    }
    // The text-level generators apply the limit as 64 characters; a refused GenerateDPW leaves its
    // output string as it was.
    const std::string longest(64, 'x'), tooLong(65, 'x');
    unsigned char key[16];
    std::string dpw = "unchanged";
    EXPECT_TRUE(plcmgmt_crypt::GenerateNMK(longest, key));
    EXPECT_FALSE(plcmgmt_crypt::GenerateNMK(tooLong, key));
    EXPECT_FALSE(plcmgmt_crypt::GenerateDAK(tooLong, key));
    EXPECT_FALSE(plcmgmt_crypt::GenerateDAKLegacy(tooLong, key));
    EXPECT_FALSE(plcmgmt_crypt::GenerateDPW(tooLong, dpw));
    EXPECT_EQ(dpw, "unchanged");
}

TEST(KeyDerivationTest, HashPrimitivesMatchPublishedVectors) {
    struct Row {
        const char* name;
        Bytes key;  // empty: plain SHA-256
        Bytes message;
        unsigned int outOctets;
        const char* expectedHex;
    };
    const Row rows[] = {
        {"sha256 abc", {}, FromText("abc"), 32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"sha256 empty", {}, {}, 32, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"hmac short key", Bytes(20, 0x0b), FromText("Hi There"), 32,
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"hmac key longer than a block", Bytes(131, 0xaa),
         FromText("Test Using Larger Than Block-Size Key - Hash Key First"), 32,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"hmac cut to 16 bytes", FromText("Jefe"), FromText("what do ya want for nothing?"), 16,
         "5bdcc146bf60754e6a042426089575c7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes out(row.outOctets);
        // An empty key selects plain SHA-256, whose output is 32 bytes; otherwise HMAC-SHA-256 is
        // cut to outOctets.
        if (row.key.empty()) {
            KeymgrSha256(Data(row.message), row.message.size(), out.data(), nullptr);
        } else {
            KeymgrHmac(row.key.data(), row.key.size(), Data(row.message), row.message.size(), out.data(),
                       row.outOctets);
        }
        EXPECT_EQ(out, FromHex(row.expectedHex));
    }
}

TEST(KeyDerivationTest, NidCarriesTheSecurityLevelInBitsFourAndFive) {
    const Bytes nmk = FromHex("50d3e4933f855b7040784df815aa8db7");
    // The stretched NMK is b0f2e695666b3a: the last byte keeps 0x3a >> 4.
    const Bytes stretched = ReferencePbkdf1(nmk, 5, 7);
    ASSERT_EQ(stretched, FromHex("b0f2e695666b3a"));
    struct Row {
        unsigned char level;
        unsigned char lastByte;
    };
    // The level lands in bits 4 and 5 above the kept nibble 3: level 2 gives (2 << 4) | 3 = 0x23.
    // Only the two low bits of the level count, so 4 gives 0x03 and 0xFF gives 0x33.
    const Row rows[] = {{0, 0x03}, {1, 0x13}, {2, 0x23}, {3, 0x33}, {4, 0x03}, {0xFF, 0x33}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.level));
        // Prefilled with 0xEE so each of the seven bytes is seen to be written.
        Bytes nid(7, 0xEE);
        plcmgmt_crypt::GenerateNID(nmk.data(), row.level, nid.data());
        // The first six bytes are the stretched NMK unchanged.
        EXPECT_EQ(Bytes(nid.begin(), nid.begin() + 6), Bytes(stretched.begin(), stretched.begin() + 6));
        EXPECT_EQ(nid[6], row.lastByte);
    }
}

TEST(KeyDerivationTest, DevicePasswordIsFourGroupsOfFourCapitals) {
    const std::string texts[] = {"000B5DAABBCC", "", "x", std::string(64, 'z')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Whatever dpw held must be replaced, not appended to.
        std::string dpw = "previous content is replaced";
        ASSERT_TRUE(plcmgmt_crypt::GenerateDPW(text, dpw));
        // The reference derivation: 1000 rounds over the text followed by the DPW salt, cut to 16
        // bytes.
        const Bytes derived = ReferencePbkdf1(Concat(FromText(text), kDpwSalt), 1000, 16);
        std::string expected;
        // Each byte picks a capital by its value modulo 26, e.g. 0x41 = 65 gives 65 % 26 = 13,
        // which is N; a dash goes before bytes 4, 8 and 12.
        for (size_t i = 0; i < derived.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                expected += '-';
            expected += static_cast<char>('A' + derived[i] % 26);
        }
        EXPECT_EQ(dpw, expected);
        // 16 letters and 3 dashes; the dashes sit at positions 4, 9 and 14, where i % 5 == 4.
        ASSERT_EQ(dpw.size(), 19u);
        for (size_t i = 0; i < dpw.size(); ++i)
            EXPECT_TRUE(i % 5 == 4 ? dpw[i] == '-' : (dpw[i] >= 'A' && dpw[i] <= 'Z')) << "at " << i;
    }
    std::string dpw;
    plcmgmt_crypt::GenerateDPW("000B5DAABBCC", dpw);
    EXPECT_EQ(dpw, "UGXF-ODZJ-IVER-WMNF");  // computed outside the library
}

}  // namespace

namespace {

// The bytes a string's buffer holds, its spare room included.
std::string BufferOf(const std::string& text) {
    return std::string(text.data(), text.capacity());
}

TEST(KeyDerivationTest, WipeClearsTheWholeBufferOfAPasswordCopy) {
    std::string longText(80, 'P');
    // Fifteen characters, short enough that a string may keep them in its inline buffer rather
    // than on the heap.
    std::string shortText = "WQEMTRAZKHBNUVY";
    std::string shortened(40, 'L');
    shortened = "ab";  // the longer value is still in the buffer
    std::string movedFrom = "SHORT-PASSWORD";
    const std::string taken = std::move(movedFrom);  // copies the characters, leaves them behind
    struct Row {
        const char* name;
        // A reference, so the wipe acts on the strings declared above and not on copies.
        std::string& text;
    };
    const Row rows[] = {
        {"long text", longText},
        {"short text", shortText},
        {"shortened text", shortened},
        {"moved-from text", movedFrom},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pointer and capacity are taken before the wipe to check that it neither frees nor
        // shrinks the buffer.
        const char* buffer = row.text.data();
        const size_t room = row.text.capacity();
        WipeSecret(row.text);
        EXPECT_TRUE(row.text.empty());
        ASSERT_EQ(row.text.data(), buffer);  // wiped in place, not freed
        // Every byte of the former capacity, not just the first size() bytes, must now be zero.
        EXPECT_EQ(BufferOf(row.text), std::string(room, '\0'));
    }
    std::string scoped = "WQEMTRAZKHBNUVYD";
    {
        // The wipe happens when this object goes out of scope at the closing brace.
        const TScopedWipe wipe(scoped);
    }
    EXPECT_EQ(BufferOf(scoped), std::string(scoped.capacity(), '\0'));
}

}  // namespace
