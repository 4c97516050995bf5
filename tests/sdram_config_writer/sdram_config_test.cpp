/*
 * Tests sdram::compute_value and sdram::WriteConfigFile. The fixture moves each test into a fresh
 * temporary directory. RunWriter writes the 16 Mb file and then the 64 Mb file, and returns what
 * they printed. Written files are compared byte for byte as hex text, and their permission bits
 * are checked.
 */
#include "sdram_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

// Each byte becomes two uppercase hex digits and a space, so expected strings end with a space.
// pair holds the three characters plus the terminator.
std::string Hex(const std::string& bytes) {
    std::string text;
    char pair[4];
    for (unsigned char byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

// Both expected files are 36 bytes long: 32 on the first line and 4 on the second.
const std::string kSdram16Bytes =
    "00 00 00 01 68 2F 14 00 92 D4 E1 01 D6 83 08 00 88 32 00 00 DB 06 00 00 00 00 00 00 00 00 00 00 "
    "80 B3 02 FF ";
const std::string kSdram64Bytes =
    "00 00 00 04 88 31 14 00 91 D4 E1 01 E3 2B 01 00 89 30 00 00 66 03 00 00 00 01 00 00 00 00 00 00 "
    "EA 03 0B FA ";

struct ChecksumCase {
    const char* name;
    std::string buffer;
    uint32_t seed;
    uint32_t expected;
};

TEST(SdramConfigTest, ChecksumIsTheComplementOfTheXorOfWholeWords) {
    // Whole four-byte words are read with the first byte lowest, XORed into the seed, and the
    // result is complemented. For "abc\0", 0x00636261 ^ 0 complements to 0xFF9C9D9E. For two
    // words, 1 ^ 3 = 2 gives ~2. With seed 0x0F and word 0xFF the result is ~0xF0. Bytes past the
    // last whole word are ignored.
    const ChecksumCase cases[] = {
        {"abc padded to a word", std::string("abc\0", 4), 0, 0xFF9C9D9Eu},
        {"three bytes hold no word", "abc", 0, 0xFFFFFFFFu},
        {"no word keeps the seed", "", 0x12345678u, 0xEDCBA987u},
        {"trailing bytes ignored", std::string("abc\0xyz", 7), 0, 0xFF9C9D9Eu},
        {"two words", std::string("\x01\x00\x00\x00\x03\x00\x00\x00", 8), 0, ~0x2u},
        {"seed is folded in", std::string("\xFF\x00\x00\x00", 4), 0x0F, ~0xF0u},
    };
    for (const ChecksumCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto* data = reinterpret_cast<const unsigned char*>(row.buffer.data());
        EXPECT_EQ(sdram::compute_value(data, row.buffer.size(), row.seed), row.expected);
    }
}

class SdramWriterTest : public ::testing::Test {
protected:
    std::string RunWriter() {
        ::testing::internal::CaptureStdout();
        sdram::WriteConfigFile(sdram::kSdram16Mb);
        sdram::WriteConfigFile(sdram::kSdram64Mb);
        return ::testing::internal::GetCapturedStdout();
    }

    // The 07777 mask drops the file-type bits and keeps permissions plus setuid, setgid and
    // sticky, so 0444 also proves none of those are set.
    static mode_t PermissionsOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    // Members are built in declaration order. The directory therefore exists before the working
    // directory moves into it, and it is destroyed only after the ScopedChdir.
    plctest::TempDir m_Dir;
    plctest::ScopedChdir m_Chdir{m_Dir.Path()};
};

TEST_F(SdramWriterTest, WritesBothFilesByteExactAndReadOnly) {
    EXPECT_EQ(RunWriter(), "writing sdram16mb.cfg\nwriting sdram64mb.cfg\n");
    EXPECT_EQ(Hex(plctest::ReadFile("sdram16mb.cfg")), kSdram16Bytes);
    EXPECT_EQ(Hex(plctest::ReadFile("sdram64mb.cfg")), kSdram64Bytes);
    EXPECT_EQ(PermissionsOf("sdram16mb.cfg"), 0444u);
    EXPECT_EQ(PermissionsOf("sdram64mb.cfg"), 0444u);
}

// A second run prints nothing, so files already there are not written again, and their bytes stay
// the same.
TEST_F(SdramWriterTest, SecondRunChangesNothingAndPrintsNothing) {
    RunWriter();
    EXPECT_EQ(RunWriter(), "");
    EXPECT_EQ(Hex(plctest::ReadFile("sdram16mb.cfg")), kSdram16Bytes);
    EXPECT_EQ(Hex(plctest::ReadFile("sdram64mb.cfg")), kSdram64Bytes);
}

TEST_F(SdramWriterTest, SixtyFourMegabyteFileIsWrittenWhenTheOtherCannotBe) {
    // With a directory in the way of the 16 Mb file, only the 64 Mb file is reported and written.
    ASSERT_EQ(mkdir("sdram16mb.cfg", 0755), 0);  // a directory cannot be opened for writing
    EXPECT_EQ(RunWriter(), "writing sdram64mb.cfg\n");
    EXPECT_EQ(Hex(plctest::ReadFile("sdram64mb.cfg")), kSdram64Bytes);
}

TEST_F(SdramWriterTest, WritableFileOfTheSameNameIsReplaced) {
    FILE* stale = std::fopen("sdram64mb.cfg", "w");
    ASSERT_NE(stale, nullptr);
    // The stale content is longer than 36 bytes, so the byte-exact check shows the file was
    // replaced rather than partly overwritten.
    std::fputs("an older, longer configuration file", stale);
    std::fclose(stale);
    EXPECT_EQ(RunWriter(), "writing sdram16mb.cfg\nwriting sdram64mb.cfg\n");
    EXPECT_EQ(Hex(plctest::ReadFile("sdram64mb.cfg")), kSdram64Bytes);
}

}  // namespace
