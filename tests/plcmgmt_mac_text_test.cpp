/*
 * Tests that the exported MAC-text functions (format check, text-to-bytes conversion and
 * byte-to-text formatting) give the same answers as the stack's own routines. The cases cover
 * well-formed and malformed text, null arguments and every char value.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "n2/mac_address.h"
#include "plcmgmt/mac_text.h"
#include "plcmgmt/session.h"

namespace {

using Mac = std::array<unsigned char, 6>;

// Each exported name gives the stack's answer; the rules themselves are
// tested with the stack's MAC texts.
TEST(MacTextInterfaceTest, ExportedNamesFollowTheStackRules) {
    // The first three texts are well-formed MAC text. The rest are malformed: dash separators,
    // five groups, a trailing colon, too short, and empty.
    const char* const texts[] = {
        "00:0B:5D:AA:BB:CC", "AA:bb:0C:DD:ee:0F", "0:1:2:3:4:5", "aa-bb-cc-dd-ee-ff",
        "AA:BB:CC:DD:EE",    "AA:BB:CC:DD:EE:",   "AB",          "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(checkMacAddrFormat(text), HasMacTextForm(text));
        EXPECT_EQ(plcmgmt_checkMacAddrFormat(text), HasMacTextForm(text) ? 1 : 0);
        Mac expected;
        expected.fill(0xEE);
        // Both converters must match this reference even for malformed text, down to which 0xEE
        // bytes stay unwritten.
        ConvertMacTextAtPositions(text, expected.data());
        Mac plain;
        plain.fill(0xEE);
        ETHER_ATON(text, plain.data());
        EXPECT_EQ(plain, expected);
        Mac prefixed;
        prefixed.fill(0xEE);
        plcmgmt_ConvertMACAddress(text, prefixed.data());
        EXPECT_EQ(prefixed, expected);
    }
    EXPECT_FALSE(checkMacAddrFormat(nullptr));
    EXPECT_EQ(plcmgmt_checkMacAddrFormat(nullptr), 0);
    // Every char value from -128 to 127 is compared, and the first mismatch stops the test with c
    // in the message.
    for (int c = -128; c < 128; ++c)
        ASSERT_EQ(convert_ascii_byte(static_cast<char>(c)), HexDigitValue(static_cast<char>(c))) << c;
}

TEST(MacTextInterfaceTest, FormatWritesTheTextAndRefusesNull) {
    const Mac mac = {0x00, 0x1F, 0x84, 0xAB, 0x0C, 0xFF};
    // One spare byte filled with '#' shows the text and its terminator fit PLCMGMT_MAC_TEXT_SIZE
    // with nothing written beyond it.
    char out[PLCMGMT_MAC_TEXT_SIZE + 1];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(plcmgmt_FormatMACAddress(mac.data(), out), 1);
    EXPECT_EQ(std::string(out), "00:1F:84:AB:0C:FF");
    EXPECT_EQ(out[PLCMGMT_MAC_TEXT_SIZE], '#');
    EXPECT_EQ(plcmgmt_FormatMACAddress(nullptr, out), 0);
    EXPECT_EQ(plcmgmt_FormatMACAddress(mac.data(), nullptr), 0);
    // Refused calls leave the earlier text intact.
    EXPECT_EQ(std::string(out), "00:1F:84:AB:0C:FF");
}

}  // namespace
