// One program for the six simulated QCA tools: it plays the tool whose name
// it was started under (int6k, plctool, amptool, plcrate, int6krate, amprate).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_tool.h"

int main(int argc, char** argv) {
    std::string name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const qcasim::TToolResult result = qcasim::RunTool(name, arguments, std::getenv(qcasim::kStateVariable));
    std::fwrite(result.out.data(), 1, result.out.size(), stdout);
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    return result.exitCode;
}
