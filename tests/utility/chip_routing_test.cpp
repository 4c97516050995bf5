/*
 * Checks the chip routing helpers through table-driven cases: which tool handles a chip's key,
 * settings and rate, and the block offsets and write-back option of each settings tool. It also
 * covers KRLN family detection, refining a KRLN chip from a hardware word, and formatting a
 * firmware word. Each row runs under SCOPED_TRACE, so a failure names its chip or case.
 */
#include "chip_routing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace tesso;

TEST(ChipRoutingTest, ToolsByChipIdentifier) {
    struct Row {
        const char* chip;
        const char* keyTool;
        const char* settingsTool;
        const char* rateTool;
    };
    // Unknown, lower-case, empty and null identifiers all expect the fallback set: int6k, plctool,
    // int6krate.
    const Row rows[] = {
        {"QCA7420", "plctool", "plctool", "plcrate"},   {"QCA6410", "plctool", "plctool", "plcrate"},
        {"QCA7500", "int6k", "plctool", "int6krate"},   {"AR7400", "amptool", "amptool", "amprate"},
        {"QCA7450", "amptool", "amptool", "amprate"},   {"INT6400", "int6k", "int6k", "int6krate"},
        {"AR6400", "int6k", "int6k", "int6krate"},
        // Seven characters decide: a longer identifier is still the chip,
        // a six-character one must end there.
        {"QCA7420-B", "plctool", "plctool", "plcrate"}, {"AR74000", "int6k", "plctool", "int6krate"},
        {"AR740", "int6k", "plctool", "int6krate"},     {"qca7420", "int6k", "plctool", "int6krate"},
        {"", "int6k", "plctool", "int6krate"},          {nullptr, "int6k", "plctool", "int6krate"},
    };
    for (const Row& row : rows) {
        // A null row gets a placeholder label, because streaming a null char pointer is undefined.
        SCOPED_TRACE(row.chip != nullptr ? row.chip : "(null)");
        const ChipTools tools = ToolsForChip(row.chip);
        EXPECT_EQ(tools.keyTool, row.keyTool);
        EXPECT_EQ(tools.settingsTool, row.settingsTool);
        EXPECT_EQ(tools.rateTool, row.rateTool);
    }
}

TEST(ChipRoutingTest, BlockOffsetsAndWriteBackBySettingsTool) {
    struct Row {
        const char* tool;
        const char* priority;
        const char* standby;
        const char* writeBack;
    };
    const Row rows[] = {
        {"plctool", " 700 byte", " 1D81 byte", "-FF"},
        {"int6k", " 20C byte", " 1D81 byte", "-C 2"},
        {"amptool", " 20C byte", " 2A89 byte", "-C 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        EXPECT_EQ(PriorityOffsetFor(row.tool), row.priority);
        EXPECT_EQ(StandbyOffsetFor(row.tool), row.standby);
        EXPECT_EQ(WriteBackOptionFor(row.tool), row.writeBack);
    }
}

// The match is case-sensitive and needs all four letters of the prefix.
TEST(ChipRoutingTest, KrlnFamilyByPrefix) {
    EXPECT_TRUE(IsKrlnChip("KRLN"));
    EXPECT_TRUE(IsKrlnChip("KRLN321"));
    EXPECT_FALSE(IsKrlnChip("KRL"));
    EXPECT_FALSE(IsKrlnChip("krln321"));
    EXPECT_FALSE(IsKrlnChip("QCA7420"));
    EXPECT_FALSE(IsKrlnChip(""));
    EXPECT_FALSE(IsKrlnChip(nullptr));
}

// The rows expect 0x17F in bits 16 to 27 to pick the wide family, whose model is read from bits 0
// to 11. Outside it, only the low byte counts. So 0xF17FF24E still gives KRLN605.
TEST(ChipRoutingTest, ChipWordRefinement) {
    struct Row {
        const char* name;
        uint32_t word;
        const char* chip;
    };
    const Row rows[] = {
        {"wide family, model 24E", 0x017F024E, "KRLN605"},
        {"wide family, model 24F", 0x017F024F, "KRLN603"},
        {"wide family, other model", 0x017F0006, "KRLN"},
        {"wide family, bits above 27 ignored", 0xF17FF24E, "KRLN605"},
        {"wide family, bits 12 to 15 ignored", 0x017FF24F, "KRLN603"},
        {"narrow, low byte 6", 0x00000006, "KRLN321"},
        {"narrow, low byte 3", 0x12340003, "KRLN321"},
        {"narrow, low byte 5", 0x00000005, "KRLN"},
        {"narrow, 0x106 is not 6 in bits 0 to 11 but is in 0 to 7", 0x00000106, "KRLN321"},
        {"another family with model 24E", 0x017E024E, "KRLN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RefinedKrlnChip(row.word), row.chip);
    }
}

// Bits 16 to 23, 8 to 15 and 0 to 7 are printed in decimal, and the top byte is ignored:
// 0xFF020411 gives 2.4.17.
TEST(ChipRoutingTest, FirmwareWordText) {
    EXPECT_EQ(FirmwareText(0x00020A03), "2.10.3");
    EXPECT_EQ(FirmwareText(0xFF020411), "2.4.17");
    EXPECT_EQ(FirmwareText(0x00FFFFFF), "255.255.255");
    EXPECT_EQ(FirmwareText(0), "0.0.0");
}

}  // namespace
