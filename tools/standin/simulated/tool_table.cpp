/*
 * Holds the fixed table of the six tool names the program plays, each with a bit mask of the
 * ECommand values it accepts and its commit option, plus one description per command for refusal
 * messages. FindTool and DescribeCommand are plain lookups into these two tables.
 */
#include "tool_table.h"

#include <array>

namespace qcasim {

namespace {

// The four key and parameter-block commands, shared by int6k, plctool and amptool.
constexpr uint16_t kKeyAndBlock = Bit(ECommand::SET_REMOTE_KEY) | Bit(ECommand::SET_LOCAL_KEY) |
                                  Bit(ECommand::READ_BLOCK) | Bit(ECommand::WRITE_BLOCK);

// Rate tools have an empty commit option; their mask holds only RATES, so they never reach
// WriteBlock.
constexpr std::array<TToolRow, 6> kTools{{
    {"int6k", uint16_t(Bit(ECommand::LOCAL_INFO) | Bit(ECommand::DEVICE_INFO) | kKeyAndBlock), "-C 2"},
    {"plctool", uint16_t(Bit(ECommand::LIST_ALL) | kKeyAndBlock), "-FF"},
    {"amptool", kKeyAndBlock, "-C 2"},
    {"plcrate", Bit(ECommand::RATES), ""},
    {"int6krate", Bit(ECommand::RATES), ""},
    {"amprate", Bit(ECommand::RATES), ""},
}};

// By ECommand, in its order.
constexpr std::array<const char*, 8> kCommandTexts{
    "reading the local adapter's version (-ri)",
    "reading an adapter's version (-r)",
    "listing all adapters (-ri all)",
    "reading PHY rates",
    "setting a remote adapter's network key (-J)",
    "setting the local adapter's network key (-MK)",
    "reading a parameter block (-p)",
    "writing a parameter block (-P)",
};
// An ECommand value added after WRITE_BLOCK fails this check until its text is added here.
static_assert(kCommandTexts.size() == static_cast<size_t>(ECommand::WRITE_BLOCK) + 1);

}  // namespace

const TToolRow* FindTool(std::string_view name) {
    for (const TToolRow& row : kTools) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

const char* DescribeCommand(ECommand command) {
    const size_t index = static_cast<size_t>(command);
    // A value outside the enum's range gets a generic text instead of reading past the array.
    return index < kCommandTexts.size() ? kCommandTexts[index] : "an unknown command";
}

}  // namespace qcasim
