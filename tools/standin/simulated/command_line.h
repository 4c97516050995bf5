#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool_table.h"

namespace qcasim {

// A command line read into its parts. Texts are kept as given; keys and
// addresses are checked where they are used, so that the refusal can name
// the operation.
struct TCommandLine {
    ECommand command = ECommand::LOCAL_INFO;
    unsigned nic = 0;             // Ethernet adapter number, from 1
    std::string mac;              // the adapter addressed (-r, -J, -p, -P, rates)
    std::string file;             // -p / -P
    std::string deviceKey;        // -D
    std::string networkKey;       // -K / -MK
    std::string commitOption;     // "-FF" or "-C N" after -P
};

// Reads the arguments (without the program name). An argument holding blanks
// is split at them first, so "-C 2" may come as one argument or two. Returns
// nullopt and a reason in `error` when the line fits no command.
std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

}  // namespace qcasim
