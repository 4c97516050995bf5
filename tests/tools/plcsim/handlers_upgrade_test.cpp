/*
 * Checks the upgrade handler. A start request opens an image of a named kind, and block requests
 * of at most 512 bytes store data under their block number. The image is written as one file in
 * the settings directory only when the next start arrives or the simulator finishes. Fields are
 * big-endian, and each confirmation carries a status, a message length, a code and the block
 * number.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host_side.h"
#include "support/temp_dir.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kAdapter = Mac("02:00:00:00:00:01");
const char* const kScenario = R"({"adapters": [{"mac": "02:00:00:00:00:01", "device_password": "UPGRADE"}]})";
constexpr uint16_t kUpgrade = 0xA050;

// Big-endian fields: first byte, length, command 2, then the kind name.
TBytes StartRequest(const std::string& kind) {
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(0x00);
    out.PutU16Be(static_cast<uint16_t>(kind.size()));
    out.PutU16Be(0x0002);
    out.PutBytes(reinterpret_cast<const uint8_t*>(kind.data()), kind.size());
    return payload;
}

// First byte, length, command 4, block number, data.
TBytes BlockRequest(uint16_t number, const TBytes& data) {
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(0x00);
    out.PutU16Be(static_cast<uint16_t>(data.size()));
    out.PutU16Be(0x0004);
    out.PutU16Be(number);
    out.PutBytes(data);
    return payload;
}

TEST(UpgradeHandlersTest, BlocksAreJoinedIntoOneFilePerKind) {
    plctest::TempDir directory;
    // The temporary directory in TSimSettings is where the finished image files appear.
    TSimBench bench(kScenario, {}, TSimSettings{directory.Path()});
    // Status 0, message length 0, code 3, block number, all big-endian.
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, StartRequest("binimage"), 7), Hex("00 00 00 00 03 00 00"));
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, BlockRequest(1, TBytes(512, 0xAA)), 7),
              Hex("00 00 00 00 03 00 01"));
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, BlockRequest(2, TBytes(100, 0xBB)), 7),
              Hex("00 00 00 00 03 00 02"));
    // A retransmission of block 1 with other content replaces the first copy.
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, BlockRequest(1, TBytes(512, 0xCC)), 7),
              Hex("00 00 00 00 03 00 01"));
    // An empty block is accepted and confirmed with its number, but it does not complete the
    // image, and the file is still missing.
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, BlockRequest(3, {}), 7), Hex("00 00 00 00 03 00 03"));
    EXPECT_FALSE(std::filesystem::exists(directory.File("binimage")));

    // The next start completes the image before.
    const TSimOutput out = bench.Send(HostRequest(kAdapter, 2, kUpgrade, ClearBody(9, StartRequest("paramconfig00"))));
    // Block 1 holds its replacement 0xCC and block 2 follows it, which gives 512 + 100 = 612
    // bytes, in block order.
    TBytes expected(512, 0xCC);
    expected.insert(expected.end(), 100, 0xBB);
    const std::string content = plctest::ReadFile(directory.File("binimage"));
    EXPECT_EQ(TBytes(content.begin(), content.end()), expected);
    // Writing the file also produces an upgrade_image event that gives the kind and the size.
    const auto image = std::find_if(out.events.begin(), out.events.end(),
                                    [](const nlohmann::json& event) { return event["event"] == "upgrade_image"; });
    ASSERT_NE(image, out.events.end());
    EXPECT_EQ((*image)["kind"], "binimage");
    EXPECT_EQ((*image)["octets"], 612);

    // The end of the run completes the last one.
    EXPECT_EQ(bench.Confirmation(kAdapter, kUpgrade, BlockRequest(1, Hex("01 02 03")), 7), Hex("00 00 00 00 03 00 01"));
    TSimOutput finish;
    // Finish writes the image that is still open, the single three-byte block of paramconfig00.
    bench.Simulator().Finish(finish);
    EXPECT_EQ(plctest::ReadFile(directory.File("paramconfig00")), std::string("\x01\x02\x03"));
}

TEST(UpgradeHandlersTest, RefusalsCarryACodeAndAMessage) {
    plctest::TempDir directory;
    TSimBench bench(kScenario, {}, TSimSettings{directory.Path()});
    struct Row {
        const char* name;
        TBytes request;
        uint8_t code;
    };
    // All rows share one bench. The codes are 7 for a block with no open image, 6 for a start of a
    // kind that is unknown or shaped like a path, and 8 for an oversized block or an unknown
    // command.
    const Row rows[] = {
        {"block before any start", BlockRequest(1, {0x01}), 7},
        {"kind that is a path", StartRequest("../binimage"), 6},
        {"unknown kind", StartRequest("firmware"), 6},
        {"block above 512 bytes", BlockRequest(1, TBytes(513, 0)), 8},
        {"unknown command", Hex("00 00 00 00 03"), 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TBytes answer = bench.Confirmation(kAdapter, kUpgrade, row.request, 7);
        ASSERT_EQ(answer.size(), 7u);
        // Byte 2 is the low byte of the big-endian message length, so a refusal always comes with
        // text.
        EXPECT_NE(answer[2], 0);  // a message follows
        EXPECT_EQ(answer[4], row.code);
    }
    // None of the refused requests creates a file, not even the start whose kind names a parent
    // directory.
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
}

}  // namespace
}  // namespace plcsim
