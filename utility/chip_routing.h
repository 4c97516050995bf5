// Which way the utility reaches an adapter. KRLN-family adapters are driven
// through the library; every other chip through outside command-line tools,
// chosen per chip identifier. Also the chip and firmware texts the utility
// shows for a KRLN adapter, made from its station information words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tesso {

// True when the chip identifier begins with "KRLN"; a null identifier is not.
bool IsKrlnChip(const char* chipset);

// The outside tools that serve one chip.
struct ChipTools {
    std::string_view keyTool;       // network-key writes
    std::string_view settingsTool;  // parameter-block reads and writes (priority, standby)
    std::string_view rateTool;      // rates to the other adapters
};

// The tools of a chip, chosen by the first 7 characters of its identifier
// (so "AR6400" and "AR7400" match with their terminator). Unknown and null
// identifiers get int6k, plctool and int6krate.
ChipTools ToolsForChip(const char* chipset);

// Where a settings tool keeps the values in the parameter block, as the
// offset words setpib and getpib take (" 700 byte"), and how it writes the
// block back ("-FF" or "-C 2").
std::string_view PriorityOffsetFor(std::string_view settingsTool);
std::string_view StandbyOffsetFor(std::string_view settingsTool);
std::string_view WriteBackOptionFor(std::string_view settingsTool);

// The chip identifier of a KRLN adapter from its chip identification word:
// "KRLN605", "KRLN603", "KRLN321" or plain "KRLN".
std::string_view RefinedKrlnChip(uint32_t chipWord);

// "major.minor.build" from bits 23-16, 15-8 and 7-0 of the firmware word.
std::string FirmwareText(uint32_t firmwareWord);

}  // namespace tesso
