#pragma once

#include <string>

#include "fault_injector.h"

namespace plcsim {

struct TOptions {
    std::string interfaceName;
    std::string scenarioPath;
    std::string pcapPath;
    std::string logPath;
    std::string upgradeDir;
    TFaultSettings faults;
    bool showHelp = false;
};

// Parses the command line. False with one sentence in error (naming the
// option, the value and what was expected) when an argument is wrong.
bool ParseOptions(int argc, const char* const* argv, TOptions& options, std::string& error);
const char* UsageText();

}  // namespace plcsim
