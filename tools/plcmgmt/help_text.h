// The tool's help and the help of each command.
#pragma once

#include <ostream>

#include "commands.h"

namespace plccli {

void PrintToolHelp(std::ostream& out);
void PrintCommandHelp(const CommandRow& row, std::ostream& out);
// The tool's synopsis line for one command: "plcmgmt [OPTIONS] info DEVICE".
std::string CommandSynopsis(const CommandRow& row);

}  // namespace plccli
