#pragma once

#include <cstdint>
#include <string_view>

namespace qcasim {

// What a simulated QCA tool is asked to do; one per command-line shape.
enum class ECommand : uint8_t {
    LOCAL_INFO,      // -riN: chip and firmware of the local adapter
    DEVICE_INFO,     // -iN -r MAC: chip and firmware of one adapter
    LIST_ALL,        // -riN all: the local adapter and every QCA adapter in its network
    RATES,           // -iN MAC: PHY rates between MAC and each station it hears
    SET_REMOTE_KEY,  // -iN -J MAC -D DAK -K NMK [-t MS]: network key of a remote adapter
    SET_LOCAL_KEY,   // -iN -MK NMK: network key of the local adapter
    READ_BLOCK,      // -iN -p FILE MAC: parameter block into FILE
    WRITE_BLOCK,     // -iN -P FILE MAC COMMIT: FILE back into the adapter
};

constexpr uint16_t Bit(ECommand command) { return uint16_t(1u << static_cast<unsigned>(command)); }

// One simulated tool: the commands it takes and the option that commits a
// written parameter block (each tool generation has its own).
struct TToolRow {
    std::string_view name;
    uint16_t commands;
    std::string_view commitOption;
};

// The row of a tool by its program name; nullptr for a name we do not play.
const TToolRow* FindTool(std::string_view name);

const char* DescribeCommand(ECommand command);

}  // namespace qcasim
