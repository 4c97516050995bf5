/*
 * Checks the parameter handlers of one adapter. Its scenario defines parameter 92 (width 2,
 * 0x003C), 50 (width 3, 0), and 105 (width 1, 1000 values of 255). A set request holds id, width,
 * count and values, and a get confirmation returns width, count and values, all little-endian.
 * Refused writes leave the old value in place, factory reset restores the scenario values after
 * its restart, and a multiple write stores either every node or none.
 */
#include <gtest/gtest.h>

#include "host_side.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

const TMac kAdapter = Mac("02:00:00:00:00:01");

const char* const kScenario = R"({"adapters": [{
  "mac": "02:00:00:00:00:01", "device_password": "PARAMETERS",
  "parameters": {
    "92": {"width": 2, "values": ["0x003C"]},
    "50": {"width": 3, "values": [0]},
    "105": {"width": 1, "count": 1000, "fill": 255}
  }}]})";

constexpr uint16_t kGet = 0xA05C;
constexpr uint16_t kSet = 0xA058;
constexpr uint16_t kSetMultiple = 0xA0B8;

TEST(ParameterHandlersTest, WrittenValuesAreReadBack) {
    TSimBench bench(kScenario);
    struct Row {
        const char* name;
        const char* write;  // set request payload
        const char* id;
        const char* read;   // get confirmation payload
    };
    const Row rows[] = {
        // id 92, width 2, count 1, value 0x8123
        {"16-bit standby value", "5c 00 02 01 00 23 81", "5c 00", "02 01 00 23 81"},
        // id 50, width 3, count 1, value 0x00ABCDEF sent in four bytes, read back in three
        {"24-bit value", "32 00 03 01 00 ef cd ab 00", "32 00", "03 01 00 ef cd ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(bench.Confirmation(kAdapter, kSet, Hex(row.write), 1), Hex("00"));
        const TBytes expected = Hex(row.read);
        // Sizing the confirmation to expected compares exactly the width, count and value bytes of
        // the row.
        EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex(row.id), expected.size()), expected);
    }
}

TEST(ParameterHandlersTest, WritesThatDoNotFitTheParameterAreRefused) {
    struct Row {
        const char* name;
        const char* write;
    };
    const Row rows[] = {
        {"unknown parameter", "5d 00 02 01 00 23 81"},
        {"other width", "5c 00 01 01 00 23"},
        {"other count", "5c 00 02 02 00 23 81 00 00"},
        {"device-key parameter", "0a 00 04 01 00 00 00 00 00"},
        {"24-bit value with a fourth byte", "32 00 03 01 00 ef cd ab 01"},
        {"width 0", "5c 00 00 01 00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new bench for each row means every refused write is checked against an untouched
        // 0x003C in parameter 92.
        TSimBench bench(kScenario);
        EXPECT_EQ(bench.Confirmation(kAdapter, kSet, Hex(row.write), 1), Hex("01"));
        EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("5c 00"), 5), Hex("02 01 00 3c 00"));
    }
}

TEST(ParameterHandlersTest, ReadsOfUnknownAndDeviceKeyParameters) {
    TSimBench bench(kScenario);
    // An unknown parameter reads as width 0 and a count of 0, with no values.
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("07 00"), 3), Hex("00 00 00"));
    const TKey16 dak = DeriveDak("PARAMETERS", false);
    for (uint8_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(int(i));
        // One 32-bit value, little-endian on the wire, whose most significant
        // byte is the first of its four key bytes.
        const TBytes expected = {4, 1, 0, dak[4 * i + 3], dak[4 * i + 2], dak[4 * i + 1], dak[4 * i]};
        // Parameters 9 to 12 each return one four-byte word of the key derived from the device
        // password "PARAMETERS".
        EXPECT_EQ(bench.Confirmation(kAdapter, kGet, {static_cast<uint8_t>(9 + i), 0}, 7), expected);
    }
}

TEST(ParameterHandlersTest, QosTableIsStoredWholeAndRestoredByFactoryReset) {
    TSimBench bench(kScenario);
    TBytes table(1000, 0xFF);
    const TBytes rule = Hex("00 e8 78 00 01 18 ff ff ff 01 00 5e 00 02");
    std::copy(rule.begin(), rule.end(), table.begin());
    // A count of 1000 is 0x03E8, which is e8 03 little-endian. The 1000 table bytes follow.
    TBytes write = Hex("69 00 01 e8 03");  // id 105, width 1, count 1000
    write.insert(write.end(), table.begin(), table.end());
    EXPECT_EQ(bench.Confirmation(kAdapter, kSet, write, 1), Hex("00"));
    TBytes expected = Hex("01 e8 03");
    expected.insert(expected.end(), table.begin(), table.end());
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("69 00"), expected.size()), expected);

    // Request 0xA054 with 00 is accepted with 00. The line below moves the clock past the restart
    // that follows it.
    EXPECT_EQ(bench.Confirmation(kAdapter, 0xA054, Hex("00"), 1), Hex("00"));
    bench.NowUs() += 10'000'000;  // past the restart
    // After the restart, parameter 105 holds the scenario fill of 255 again. Only the first two
    // values are compared.
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("69 00"), 5), Hex("01 e8 03 ff ff"));
}

TEST(ParameterHandlersTest, MultipleWriteIsAllOrNothing) {
    TSimBench bench(kScenario);
    // Two nodes: 92 <- 0x8001, then 50 with a value too large for 3 bytes.
    EXPECT_EQ(bench.Confirmation(kAdapter, kSetMultiple,
                                 Hex("02 00  5c 00 02 01 00 01 80  32 00 03 01 00 00 00 00 01"), 1),
              Hex("01"));
    // The refused batch leaves 92 at 0x003C even though its own node was valid. Nothing is stored
    // before all nodes pass.
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("5c 00"), 5), Hex("02 01 00 3c 00"));
    EXPECT_EQ(bench.Confirmation(kAdapter, kSetMultiple,
                                 Hex("02 00  5c 00 02 01 00 01 80  32 00 03 01 00 56 34 12 00"), 1),
              Hex("00"));
    // The accepted batch stores both nodes: 0x8001 in 92, and 0x123456 in 50, read back in three
    // bytes.
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("5c 00"), 5), Hex("02 01 00 01 80"));
    EXPECT_EQ(bench.Confirmation(kAdapter, kGet, Hex("32 00"), 6), Hex("03 01 00 56 34 12"));
}

}  // namespace
}  // namespace plcsim
