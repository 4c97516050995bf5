/*
 * Lists a library's defined dynamic symbols by running nm through a pipe and keeping the first
 * field of each line.
 */
#include "support/dynamic_symbols.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace plctest {

std::vector<std::string> ReadDynamicSymbols(const std::string& library) {
    // The library path is single-quoted for the shell, and stderr is merged so any error text
    // lands in output.
    const std::string command = "nm -D --defined-only --format=posix '" + library + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::vector<std::string> names;
    std::string output;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        output += line;
        // In the posix format the name comes first, ending at the first space; lines without a
        // space are skipped.
        const char* space = std::strchr(line, ' ');
        if (space != nullptr)
            names.emplace_back(line, static_cast<size_t>(space - line));
    }
    // A nonzero exit status, such as nm failing to read the file, throws with everything nm
    // printed.
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed: " + output);
    return names;
}

}  // namespace plctest
