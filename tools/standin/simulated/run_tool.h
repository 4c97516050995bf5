#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qcasim {

// Environment variable naming the state file the tools answer from.
inline constexpr const char* kStateVariable = "PLCSIM_QCA_STATE";

struct TToolResult {
    int exitCode = 1;
    std::string out;  // what goes to standard output
    std::string err;  // what goes to standard error
};

// Runs the simulated tool `toolName` with `arguments` (program name not
// included) against the state file `statePath` (nullptr: the variable is
// unset). Without a state, or when the state has no QCA adapter behind the
// Ethernet adapter asked for, the tool is silent and fails, as a tool that
// finds no adapter of its family; any other refusal is one line on standard
// error and exit status 1. Never throws.
TToolResult RunTool(std::string_view toolName, const std::vector<std::string>& arguments, const char* statePath);

}  // namespace qcasim
