// The commands of plcmgmt. Each checks its words, talks to the adapters
// through the C interface and returns its result as one JSON value; the text
// form is printed from that same value, so both outputs always agree.
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "cli_options.h"

namespace plccli {

using Json = nlohmann::ordered_json;
using Words = std::vector<std::string>;

struct CommandRow {
    const char* name;  // one or two words: "info", "param get"
    size_t minWords;   // words after the name
    size_t maxWords;
    const char* usage;    // what follows the name in the synopsis
    const char* summary;  // one line for the tool's help
    const char* details;  // the command's own help, after the synopsis
    Json (*run)(const CliOptions& options, const Words& words);
    void (*printText)(const Json& result, std::ostream& out);
};

// Every command, in the order the help lists them.
const std::vector<CommandRow>& CommandTable();

// Rows of the families, defined beside their commands.
std::vector<CommandRow> NetworkCommands();
std::vector<CommandRow> NetworkKeyCommands();
std::vector<CommandRow> ParameterCommands();
std::vector<CommandRow> QosCommands();
std::vector<CommandRow> UpgradeCommands();
std::vector<CommandRow> MonitorCommands();
std::vector<CommandRow> KeyCommands();

}  // namespace plccli
