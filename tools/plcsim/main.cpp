/*
 * Parses the options, prints usage on a parse error or for help, and otherwise runs the simulator,
 * turning any escaping std::exception into a message on stderr and kExitFailure.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "options.h"
#include "run_loop.h"

int main(int argc, char** argv) {
    plcsim::TOptions options;
    std::string error;
    if (!plcsim::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "plcsim: %s\n%s", error.c_str(), plcsim::UsageText());
        return plcsim::kExitBadInput;
    }
    if (options.showHelp) {
        std::fputs(plcsim::UsageText(), stdout);
        return plcsim::kExitOk;
    }
    try {
        return plcsim::RunSimulator(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "plcsim: %s\n", failure.what());
        return plcsim::kExitFailure;
    }
}
