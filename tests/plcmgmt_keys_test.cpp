/*
 * Tests the exported plcmgmt_ checksum and key functions by checking each against the stack's own
 * routine for the same input. Each test runs a table of rows and labels failures with
 * SCOPED_TRACE. Output buffers are filled with 0xEE first, so a refused call can be shown to have
 * written nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "n2/crc32.h"
#include "n2/key_derivation.h"
#include "plcmgmt/session.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The interface's length takes no byte from before data and none for a
// length it cannot hold.
TEST(KeysInterfaceTest, ChecksumOfTheStackForWhatTheLengthCovers) {
    // Nine ASCII digits, whose CRC-32 is the widely used check value 0xCBF43926.
    const unsigned char text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    struct Row {
        const char* name;
        const unsigned char* data;
        int32_t length;
        uint32_t expected;
    };
    // Only positive lengths with non-null data produce a checksum; zero, -1, INT32_MIN and null
    // data all give 0. The prefix row shows that only the first length bytes are read.
    const Row rows[] = {
        {"the usual check value", text, 9, 0xCBF43926u},
        {"a prefix", text, 3, Crc32(text, 3)},
        {"nothing", text, 0, 0x00000000u},
        {"a negative length reads nothing", text, -1, 0x00000000u},
        {"the lowest length", text, INT32_MIN, 0x00000000u},
        {"null data", nullptr, 5, 0x00000000u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plcmgmt_CRC32(row.data, row.length), row.expected);
    }
}

// NMK passwords are accepted from 8 to 64 characters and DAK passwords from 16 to 64. The rows sit
// on each edge and one step past it.
TEST(KeysInterfaceTest, PasswordKeysCheckTheLength) {
    struct Row {
        const char* name;
        int (*generate)(const char*, unsigned char*);
        bool (*derive)(std::string, unsigned char*);  // the stack's derivation
        size_t length;
        int result;
    };
    const Row rows[] = {
        {"NMK", plcmgmt_GenerateNMK, plcmgmt_crypt::GenerateNMK, 7, 0},
        {"NMK", plcmgmt_GenerateNMK, plcmgmt_crypt::GenerateNMK, 8, 1},
        {"NMK", plcmgmt_GenerateNMK, plcmgmt_crypt::GenerateNMK, 64, 1},
        {"NMK", plcmgmt_GenerateNMK, plcmgmt_crypt::GenerateNMK, 65, 0},
        {"DAK", plcmgmt_GenerateDAK, plcmgmt_crypt::GenerateDAK, 15, 0},
        {"DAK", plcmgmt_GenerateDAK, plcmgmt_crypt::GenerateDAK, 16, 1},
        {"DAK", plcmgmt_GenerateDAK, plcmgmt_crypt::GenerateDAK, 64, 1},
        {"DAK", plcmgmt_GenerateDAK, plcmgmt_crypt::GenerateDAK, 65, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << " " << row.length);
        // The password is row.length copies of 'k'. The accepted lengths 8, 16 and 64 are
        // therefore the shortest and longest texts allowed.
        const std::string password(row.length, 'k');
        Bytes key(16, 0xEE);
        EXPECT_EQ(row.generate(password.c_str(), key.data()), row.result);
        if (row.result == 1) {
            Bytes derived(16);
            // An accepted password must give exactly the key that the stack's std::string
            // derivation gives.
            ASSERT_TRUE(row.derive(password, derived.data()));
            EXPECT_EQ(key, derived);
        } else {
            // A refused length must leave all 16 key bytes at their fill value.
            EXPECT_EQ(key, Bytes(16, 0xEE));
        }
        // A null password or a null key buffer is refused for every row, whatever the length.
        EXPECT_EQ(row.generate(nullptr, key.data()), 0);
        EXPECT_EQ(row.generate(password.c_str(), nullptr), 0);
    }
}

TEST(KeysInterfaceTest, DevicePasswordNormalisesTheTextAndFillsTheRecord) {
    struct Row {
        const char* text;
        int result;
    };
    // All three accepted texts normalise to the same twelve characters, so they share one expected
    // record.
    const Row rows[] = {
        {"00:0b:5d:aa:bb:cc", 1},  // colons dropped, letters raised: "000B5DAABBCC"
        {"000b5dAABBcc", 1},
        {"::000B5DAABBCC::", 1},
        {nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text == nullptr ? "null" : row.text);
        std::array<unsigned char, 65> record;
        record.fill(0xEE);
        ASSERT_EQ(plcmgmt_GenerateDPW(row.text, record.data()), row.result);
        if (row.result == 0) {
            // On refusal only the first byte is checked, to show that the length byte was not
            // written.
            EXPECT_EQ(record[0], 0xEE);
            continue;
        }
        // The value-initialised array makes every byte after the 19 characters zero, so the check
        // also covers the record's tail.
        std::array<unsigned char, 65> expected{};
        expected[0] = 19;
        std::memcpy(expected.data() + 1, "UGXF-ODZJ-IVER-WMNF", 19);
        EXPECT_EQ(record, expected);
    }
    // Colons do not count towards the length limit; other characters do.
    std::string longest(64, 'a');
    // 64 letters plus three colons make 67 characters and are accepted, while 65 letters are
    // refused. The limit of 64 therefore counts non-colon characters only.
    longest += ":::";
    unsigned char record[65];
    EXPECT_EQ(plcmgmt_GenerateDPW(longest.c_str(), record), 1);
    EXPECT_EQ(plcmgmt_GenerateDPW(std::string(65, 'a').c_str(), record), 0);
}

TEST(KeysInterfaceTest, NetworkIdentifierIsTheStackOneAndIgnoresNull) {
    const Bytes nmk = {0x50, 0xD3, 0xE4, 0x93, 0x3F, 0x85, 0x5B, 0x70,
                       0x40, 0x78, 0x4D, 0xF8, 0x15, 0xAA, 0x8D, 0xB7};
    // 0xFF is included so that an out-of-range level must also match the stack's answer.
    for (unsigned char level : {0, 1, 3, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(level));
        Bytes nid(7, 0xEE);
        plcmgmt_crypt::GenerateNID(nmk.data(), level, nid.data());
        Bytes exported(7, 0xEE);
        plcmgmt_GenerateNID(nmk.data(), level, exported.data());
        EXPECT_EQ(exported, nid);
    }
    Bytes untouched(7, 0xEE);
    // A null NMK leaves the identifier buffer unwritten.
    plcmgmt_GenerateNID(nullptr, 0, untouched.data());
    EXPECT_EQ(untouched, Bytes(7, 0xEE));
    // A null output buffer must simply return; the test passes if nothing crashes.
    plcmgmt_GenerateNID(nmk.data(), 0, nullptr);
}

}  // namespace
