/*
 * Checks Crc32 against known values of the Ethernet CRC-32; empty input and a null pointer of
 * length zero both give zero.
 */
#include "n2/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CrcCase {
    const char* text;
    size_t length;
    uint32_t expected;
};

TEST(Crc32Test, MatchesTheEthernetCrc) {
    const CrcCase cases[] = {
        {"abc", 3, 0x352441C2u},
        {"123456789", 9, 0xCBF43926u},  // the usual check value
        {"", 0, 0x00000000u},
    };
    for (const CrcCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Crc32(reinterpret_cast<const unsigned char*>(row.text), row.length), row.expected);
    }
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

}  // namespace
