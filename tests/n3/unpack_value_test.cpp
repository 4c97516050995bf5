/*
 * Checks UnpackValue, which stores the low width bytes of a 32-bit value at buffer[*position],
 * least significant first, then advances *position by width, so successive calls pack fields back
 * to back. Widths 1 to 4 are accepted. Widths 0 and 5 end the process with code 1 after writing
 * the width to the error log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "n2/log.h"
#include "plcmgmt/info_commands.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(UnpackValue, StoresTheLowBytesLeastSignificantFirstAndAdvances) {
    struct {
        uint8_t width;
        Bytes expected;  // the buffer after writing 0x11223344 at position 2 of eight 0xEE bytes
    } const cases[] = {
        {1, {0xEE, 0xEE, 0x44, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {2, {0xEE, 0xEE, 0x44, 0x33, 0xEE, 0xEE, 0xEE, 0xEE}},
        {3, {0xEE, 0xEE, 0x44, 0x33, 0x22, 0xEE, 0xEE, 0xEE}},
        {4, {0xEE, 0xEE, 0x44, 0x33, 0x22, 0x11, 0xEE, 0xEE}},
    };
    // Width 3, for example, writes 44 33 22 at offsets 2 to 4, leaves the 0xEE around them, and
    // moves position from 2 to 5.
    for (const auto& row : cases) {
        SCOPED_TRACE("width " + std::to_string(row.width));
        Bytes buffer(8, 0xEE);
        uint16_t position = 2;
        UnpackValue(row.width, buffer.data(), &position, 0x11223344);
        EXPECT_EQ(buffer, row.expected);
        EXPECT_EQ(position, 2 + row.width);
    }
}

TEST(UnpackValue, ConsecutiveValuesFollowEachOther) {
    Bytes buffer(7, 0x00);
    uint16_t position = 0;
    UnpackValue(1, buffer.data(), &position, 0xAB);
    UnpackValue(2, buffer.data(), &position, 0x1234);
    UnpackValue(4, buffer.data(), &position, 0xDEADBEEF);
    // The 1, 2 and 4 bytes land at offsets 0, 1 and 3, each value little-endian, and position ends
    // at 7.
    EXPECT_EQ(buffer, (Bytes{0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(position, 7);
}

TEST(UnpackValue, AnotherWidthIsAFatalErrorNamingIt) {
    GTEST_FLAG_SET(death_test_style, "fast");
    plctest::TempDir dir;
    // Working inside a fresh directory means kErrorLogFile is created there, so its content comes
    // from these calls alone.
    plctest::ScopedChdir chdir(dir.Path());
    for (uint8_t width : {0, 5}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Bytes buffer(8, 0x00);
        uint16_t position = 0;
        EXPECT_EXIT(UnpackValue(width, buffer.data(), &position, 1), testing::ExitedWithCode(1), "");
        // The logged line ends with the rejected width after a closing bracket.
        EXPECT_THAT(plctest::ReadFile(kErrorLogFile), testing::HasSubstr("] " + std::to_string(width) + "\n"));
    }
}

}  // namespace
