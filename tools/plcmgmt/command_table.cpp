/*
 * Assembles the single list of every command row, network commands first and key commands last, in
 * help order.
 */
#include "commands.h"

namespace plccli {

const std::vector<CommandRow>& CommandTable() {
    // The static local is built once, on the first call, and later calls return the same vector.
    static const std::vector<CommandRow> table = [] {
        std::vector<CommandRow> rows = NetworkCommands();
        for (auto family : {NetworkKeyCommands, ParameterCommands, QosCommands, UpgradeCommands, MonitorCommands,
                            KeyCommands})
            for (const CommandRow& row : family())
                rows.push_back(row);
        return rows;
    }();
    return table;
}

}  // namespace plccli
