/*
 * Writes a one-frame capture and a two-line JSON log into a temporary directory and reads the
 * files back, byte for byte or line by line. It also checks that a path that cannot be opened
 * fails and that the error names the path.
 */
#include "records.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "text_format.h"

namespace plcsim {
namespace {

TEST(RecordsTest, PcapFileHasTheClassicLayout) {
    plctest::TempDir directory;
    const std::string path = directory.File("frames.pcap");
    {
        TPcapWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, error)) << error;
        const uint8_t frame[3] = {0xAA, 0xBB, 0xCC};
        // 1'700'000'000'250'000 microseconds is split into 1700000000 seconds and 250000
        // microseconds in the record header.
        writer.Write(frame, sizeof frame, 1'700'000'000'250'000ull);
    }
    const std::string content = plctest::ReadFile(path);
    EXPECT_EQ(FormatHex(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
              "d4c3b2a1"  // magic, little-endian
              "0200" "0400"  // version 2.4
              "00000000" "00000000"
              "ffff0000"  // snapshot length 65535
              "01000000"  // Ethernet
              "00f15365"  // 1700000000 s
              "90d00300"  // 250000 us
              "03000000" "03000000"
              "aabbcc");
}

TEST(RecordsTest, LogLinesAreJsonWithTime) {
    plctest::TempDir directory;
    const std::string path = directory.File("log.jsonl");
    {
        TJsonLog log;
        std::string error;
        ASSERT_TRUE(log.Open(path, error)) << error;
        // The text holds byte 0xFF, which is not valid UTF-8; the line must still parse as JSON.
        log.Write({{"event", "request"}, {"text", std::string("bad \xFF byte")}}, 1'500'000);
        log.Write({{"event", "dropped"}}, 2'000'000);
    }
    const std::string content = plctest::ReadFile(path);
    const size_t newline = content.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const nlohmann::json first = nlohmann::json::parse(content.substr(0, newline));
    EXPECT_EQ(first["event"], "request");
    // 1'500'000 microseconds appears as 1.5 seconds.
    EXPECT_DOUBLE_EQ(first["time"].get<double>(), 1.5);
    EXPECT_EQ(nlohmann::json::parse(content.substr(newline + 1))["event"], "dropped");
}

TEST(RecordsTest, UnwritablePathIsReported) {
    TPcapWriter writer;
    std::string error;
    // The directory does not exist, so Open fails and the error names the path.
    EXPECT_FALSE(writer.Open("/nonexistent/dir/frames.pcap", error));
    EXPECT_NE(error.find("/nonexistent/dir/frames.pcap"), std::string::npos);
}

}  // namespace
}  // namespace plcsim
