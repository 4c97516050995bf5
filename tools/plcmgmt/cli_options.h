// The command line of plcmgmt, parsed into one record before anything is
// checked against the network.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plccli {

struct CliOptions {
    std::string command;                 // "info", "param", ...; empty when none was given
    std::vector<std::string> arguments;  // the words after the command, in order
    std::string iface;                   // host adapter by name or MAC; empty: chosen by discovery
    std::optional<std::string> devicePassword;
    std::optional<unsigned> mmv;         // overrides the version the local adapter reported
    unsigned discoveryMs = 500;
    std::optional<unsigned> width;       // param set only
    std::optional<std::string> kind;     // upgrade only: the image's kind; none for a package
    bool coredump = false;               // monitor only: ask for the core dump too
    bool json = false;
    bool legacyKeys = false;
    bool help = false;
    bool version = false;
};

// Options may stand before or after the command and its words; "--" ends the
// options. Throws CliFailure(kUsage) for an unknown option, a missing value
// or a number that does not parse.
CliOptions ParseCommandLine(const std::vector<std::string>& words);

}  // namespace plccli
