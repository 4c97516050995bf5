#include "tool_table.h"

#include <array>

namespace qcasim {

namespace {

constexpr uint16_t kKeyAndBlock = Bit(ECommand::SET_REMOTE_KEY) | Bit(ECommand::SET_LOCAL_KEY) |
                                  Bit(ECommand::READ_BLOCK) | Bit(ECommand::WRITE_BLOCK);

constexpr std::array<TToolRow, 6> kTools{{
    {"int6k", uint16_t(Bit(ECommand::LOCAL_INFO) | Bit(ECommand::DEVICE_INFO) | kKeyAndBlock), "-C 2"},
    {"plctool", uint16_t(Bit(ECommand::LIST_ALL) | kKeyAndBlock), "-FF"},
    {"amptool", kKeyAndBlock, "-C 2"},
    {"plcrate", Bit(ECommand::RATES), ""},
    {"int6krate", Bit(ECommand::RATES), ""},
    {"amprate", Bit(ECommand::RATES), ""},
}};

}  // namespace

const TToolRow* FindTool(std::string_view name) {
    for (const TToolRow& row : kTools) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

const char* DescribeCommand(ECommand command) {
    switch (command) {
    case ECommand::LOCAL_INFO:
        return "reading the local adapter's version (-ri)";
    case ECommand::DEVICE_INFO:
        return "reading an adapter's version (-r)";
    case ECommand::LIST_ALL:
        return "listing all adapters (-ri all)";
    case ECommand::RATES:
        return "reading PHY rates";
    case ECommand::SET_REMOTE_KEY:
        return "setting a remote adapter's network key (-J)";
    case ECommand::SET_LOCAL_KEY:
        return "setting the local adapter's network key (-MK)";
    case ECommand::READ_BLOCK:
        return "reading a parameter block (-p)";
    case ECommand::WRITE_BLOCK:
        return "writing a parameter block (-P)";
    }
    return "an unknown command";
}

}  // namespace qcasim
