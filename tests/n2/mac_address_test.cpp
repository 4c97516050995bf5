#include "n2/mac_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using Mac = std::array<unsigned char, 6>;

TEST(MacAddressTest, FormatCheckAcceptsSixGroupsOfOneOrTwoDigits) {
    struct Row {
        const char* text;
        bool accepted;
    };
    const Row rows[] = {
        {"00:0B:5D:AA:BB:CC", true},
        {"AA:bb:0C:DD:ee:0F", true},
        {"0:1:2:3:4:5", true},            // shortest form, 11 characters
        {"00:1:22:3:44:5", true},
        {"AA:BB:CC:DD:EE", false},        // four colons
        {"AA:BB:CC:DD:EE:FF:00", false},  // six colons
        {"AA:BB:CC:DD:EE:FG", false},
        {"AAA:BB:CC:DD:EE:F", false},     // 17 characters, a three-digit group
        {"AA:BB:CC:DD:EE:FFF", false},
        {":A:BB:CC:DD:EE:FF", false},     // leading colon
        {"AA::CC:DD:EE:FF", false},       // colon after colon
        {"AA:BB:CC:DD:EE:", false},       // empty last group
        {"AA:BB:CC:DD:EE:FF ", false},    // 18 characters
        {"AA:BB:CC:DD:EE:FF\n", false},
        {"AA-BB-CC-DD-EE-FF", false},
        {"AA:BB:CC:DD:EE:+F", false},
        {"", false},
        {nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text == nullptr ? "null" : row.text);
        EXPECT_EQ(HasMacTextForm(row.text), row.accepted);
    }
    // A long text is refused without being read to its end.
    const std::string longText = "AA:BB:CC:DD:EE:FF" + std::string(1000, 'F');
    EXPECT_FALSE(HasMacTextForm(longText.c_str()));
}

TEST(MacAddressTest, ConversionReadsFixedPositions) {
    struct Row {
        const char* text;
        Mac expected;
    };
    const Row rows[] = {
        {"00:0B:5D:AA:BB:CC", {0x00, 0x0B, 0x5D, 0xAA, 0xBB, 0xCC}},
        {"aa-bb-cc-dd-ee-ff", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},  // separators not looked at
        {"12345678901234567", {0x12, 0x45, 0x78, 0x01, 0x34, 0x67}},
        {"Fe:dC:bA:98:76:54", {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}},
        {"zz:0g:G0:00:00:01", {0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},   // non-digits count as 0
        // The short form follows the positions, not the groups: characters
        // 0,1 3,4 6,7 9,10 and nothing after the end of the text.
        {"0:1:2:3:4:5", {0x00, 0x02, 0x30, 0x05, 0x00, 0x00}},
        {"AB", {0xAB, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Mac mac;
        mac.fill(0xEE);
        ConvertMacTextAtPositions(row.text, mac.data());
        EXPECT_EQ(mac, row.expected);
    }
}

TEST(MacAddressTest, StrictParseTakesOnlyTheFullForm) {
    struct Row {
        const char* text;
        bool accepted;
        Mac expected;  // when accepted
    };
    const Row rows[] = {
        {"00:1F:84:10:00:01", true, {0x00, 0x1F, 0x84, 0x10, 0x00, 0x01}},
        {"aa:bb:cc:dd:ee:ff", true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"Fe:dC:bA:98:76:54", true, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}},
        // Each of these passes the format check (one-digit groups) but
        // names another address by fixed positions.
        {"0:1F:84:10:0:1", false, {}},
        {"0:1:2:3:4:5", false, {}},
        {"00:1F:84:10:00:1", false, {}},
        {"0:01F:84:10:00:01", false, {}},    // 17 characters, groups misplaced
        {"00-1F-84-10-00-01", false, {}},    // the positions alone would take it
        {"00:1F:84:10:00:0G", false, {}},
        {"00:1F:84:10:00:+1", false, {}},
        {"00:1F:84:10:00:01:", false, {}},   // 18 characters
        {"00:1F:84:10:00:01\n", false, {}},
        {"00:1F:84:10:00", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text == nullptr ? "null" : row.text);
        Mac mac;
        mac.fill(0xEE);
        ASSERT_EQ(ParseMacText(row.text, mac.data()), row.accepted);
        Mac untouched;
        untouched.fill(0xEE);
        EXPECT_EQ(mac, row.accepted ? row.expected : untouched);
    }
    const std::string longText = "00:1F:84:10:00:01" + std::string(1000, '0');
    Mac mac{};
    EXPECT_FALSE(ParseMacText(longText.c_str(), mac.data()));
}

TEST(MacAddressTest, FormatGivesUpperCaseFullFormThatParsesBack) {
    const Mac mac = {0x00, 0x1F, 0x84, 0xAB, 0x0C, 0xFF};
    const std::string text = FormatMacText(mac.data());
    EXPECT_EQ(text, "00:1F:84:AB:0C:FF");
    Mac parsed{};
    ASSERT_TRUE(ParseMacText(text.c_str(), parsed.data()));
    EXPECT_EQ(parsed, mac);

    // The written form is the same text and its terminator, nothing behind.
    char out[PLCMGMT_MAC_TEXT_SIZE + 1];
    std::memset(out, '#', sizeof out);
    WriteMacText(mac.data(), out);
    EXPECT_EQ(std::string(out), text);
    EXPECT_EQ(out[PLCMGMT_MAC_TEXT_SIZE], '#');
}

TEST(MacAddressTest, HexCharacterValues) {
    struct Row {
        char c;
        unsigned char value;
    };
    // The neighbours of each range give 0.
    const Row rows[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
        {'/', 0},  {':', 0},  {'@', 0},  {'G', 0},  {'`', 0},  {'g', 0},
        {'\0', 0}, {static_cast<char>(0xC1), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.c));
        EXPECT_EQ(HexDigitValue(row.c), row.value);
    }
}

}  // namespace
