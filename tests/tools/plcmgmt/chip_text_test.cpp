// Chip and firmware texts from the station information.
#include "chip_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace plccli;

TEST(ChipTextTest, ChipIdentifierFromChipWord) {
    struct Row {
        const char* name;
        uint32_t chipWord;
        const char* expected;
    };
    const Row rows[] = {
        {"new family, model 0x24E", 0x017F024E, "KRLN605"},
        {"new family, model 0x24F", 0x017F024F, "KRLN603"},
        {"new family, other model", 0x017F0250, "KRLN"},
        // Bits 12-15 belong to neither field: only bits 0-11 name the model.
        {"new family, model bits above 11 ignored", 0x017FF24E, "KRLN605"},
        // Bits 28-31 lie outside the family field.
        {"family field is bits 16-27", 0xF17F024F, "KRLN603"},
        {"old chip, model byte 3", 0x00000003, "KRLN321"},
        {"old chip, model byte 6", 0x00000006, "KRLN321"},
        {"old chip, model byte 5", 0x00000005, "KRLN"},
        {"old chip, 6 above the low byte", 0x00000106, "KRLN321"},
        {"model 0x24E without the family", 0x0000024E, "KRLN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChipIdentifier(row.chipWord), row.expected);
    }
}

TEST(ChipTextTest, FirmwareTextAndChipParameters) {
    EXPECT_EQ(FirmwareText(0x00020A03), "2.10.3");
    EXPECT_EQ(FirmwareText(0xFFFFFFFF), "255.255.255");  // bits 24-31 are not part of it
    EXPECT_EQ(QosParameterFor("KRLN321").param_id, 70);
    EXPECT_EQ(QosParameterFor("KRLN321").format, 0u);
    EXPECT_EQ(QosParameterFor("KRLN605").param_id, 105);
    EXPECT_EQ(StandbyParameterFor("KRLN321"), 92);
    EXPECT_EQ(StandbyParameterFor("KRLN"), 41);
}

}  // namespace
