/*
 * Maps a chip identifier to the outside tools that serve it. It also maps a settings tool to where
 * it keeps priority and standby in the parameter block and how it writes the block back, and turns
 * a KRLN adapter's identification and firmware words into display text. ToolsForChip scans a fixed
 * table, and an unmatched or null identifier gets one default set.
 */
#include "chip_routing.h"

#include <array>
#include <cstring>

namespace tesso {

namespace {

constexpr std::string_view kKrlnPrefix = "KRLN";
// Chip identifiers are told apart by this many characters, terminator included
// for the six-character ones.
constexpr std::size_t kChipCompareOctets = 7;

constexpr std::string_view kPlctool = "plctool";
constexpr std::string_view kAmptool = "amptool";

struct ChipToolsRow {
    const char* chip;
    ChipTools tools;
};

// Seven compared characters take in the terminator of a six-character name, so "AR64001" matches
// no row and gets the defaults.
constexpr std::array<ChipToolsRow, 7> kChipToolsTable = {{
    {"QCA7420", {"plctool", "plctool", "plcrate"}},
    {"QCA6410", {"plctool", "plctool", "plcrate"}},
    {"QCA7500", {"int6k", "plctool", "int6krate"}},
    {"AR7400", {"amptool", "amptool", "amprate"}},
    {"QCA7450", {"amptool", "amptool", "amprate"}},
    {"INT6400", {"int6k", "int6k", "int6krate"}},
    {"AR6400", {"int6k", "int6k", "int6krate"}},
}};

constexpr ChipTools kOtherChipTools = {"int6k", "plctool", "int6krate"};

// Bits of the chip identification word that tell the KRLN chips apart.
constexpr uint32_t kFamilyShift = 16;
constexpr uint32_t kFamilyMask = 0xFFF;
constexpr uint32_t kWideFamily = 0x17F;
constexpr uint32_t kModelMask = 0xFFF;
constexpr uint32_t kKrln605Model = 0x24E;
constexpr uint32_t kKrln603Model = 0x24F;
constexpr uint32_t kNarrowModelMask = 0xFF;

}  // namespace

bool IsKrlnChip(const char* chipset) {
    return chipset != nullptr && std::strncmp(chipset, kKrlnPrefix.data(), kKrlnPrefix.size()) == 0;
}

ChipTools ToolsForChip(const char* chipset) {
    if (chipset == nullptr)
        return kOtherChipTools;
    for (const ChipToolsRow& row : kChipToolsTable) {
        if (std::strncmp(chipset, row.chip, kChipCompareOctets) == 0)
            return row.tools;
    }
    return kOtherChipTools;
}

std::string_view PriorityOffsetFor(std::string_view settingsTool) {
    // Only plctool gets " 700 byte"; amptool, int6k or any other tool name gets " 20C byte".
    return settingsTool == kPlctool ? " 700 byte" : " 20C byte";
}

std::string_view StandbyOffsetFor(std::string_view settingsTool) {
    // Only amptool gets " 2A89 byte"; every other tool name gets " 1D81 byte".
    return settingsTool == kAmptool ? " 2A89 byte" : " 1D81 byte";
}

std::string_view WriteBackOptionFor(std::string_view settingsTool) {
    return settingsTool == kPlctool ? "-FF" : "-C 2";
}

std::string_view RefinedKrlnChip(uint32_t chipWord) {
    // Bits 27-16 pick the family. For example, 0x017F024E has family 0x17F and model 0x24E, which
    // gives "KRLN605".
    if (((chipWord >> kFamilyShift) & kFamilyMask) == kWideFamily) {
        switch (chipWord & kModelMask) {
        case kKrln605Model:
            return "KRLN605";
        case kKrln603Model:
            return "KRLN603";
        default:
            return kKrlnPrefix;
        }
    }
    const uint32_t model = chipWord & kNarrowModelMask;
    // Outside the wide family, only a low byte of 3 or 6 names a model.
    return model == 3 || model == 6 ? "KRLN321" : kKrlnPrefix;
}

std::string FirmwareText(uint32_t firmwareWord) {
    // Bits 31-24 are dropped. For example, 0x00020A05 gives "2.10.5".
    return std::to_string((firmwareWord >> 16) & 0xFF) + "." + std::to_string((firmwareWord >> 8) & 0xFF) + "." +
           std::to_string(firmwareWord & 0xFF);
}

}  // namespace tesso
