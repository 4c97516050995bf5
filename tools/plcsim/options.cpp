/*
 * Parses the command line against one table of option rows, which also drives the usage text. Each
 * row pairs a name with a setter that parses its value into TOptions and returns false on a bad
 * value. ParseOptions finds the row, takes the value from "--name=VALUE" or the next argument, and
 * calls the setter. Unless help was asked for, it then checks that every required row got a
 * non-empty value. UsageText builds the help from the same rows once and keeps it for the life of
 * the program.
 */
#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace plcsim {

namespace {

// Accepts decimal texts from 0 to 1 such as "0.25". "1.5", "nan" and "inf" fail the range or
// finiteness check and "0.5x" fails the end check; out is left unchanged on failure.
bool ParseProbability(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1)
        return false;
    out = value;
    return true;
}

// Base 10 only, so "0x10" stops at "x" and fails; out is written only on success.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > max)
        return false;
    out = value;
    return true;
}

// Stores value in options; false when the value is not what the option
// takes (its row says what it takes).
using TSetter = bool (*)(const std::string& value, TOptions& options);

// One instantiation per text field. A text value is never rejected, so these rows leave takes
// empty.
template <std::string TOptions::*Field>
bool SetText(const std::string& value, TOptions& options) {
    options.*Field = value;
    return true;
}

// The value is parsed straight into the field, which ParseProbability writes only when the value
// is valid.
template <double TFaultSettings::*Field>
bool SetProbability(const std::string& value, TOptions& options) {
    return ParseProbability(value, options.faults.*Field);
}

// An hour is far beyond any time-out of the host; more is a typo.
constexpr uint64_t kMaxDelayMs = 3600000;

bool SetDelay(const std::string& value, TOptions& options) {
    uint64_t number = 0;
    if (!ParseUnsigned(value, kMaxDelayMs, number))
        return false;
    options.faults.delayMs = static_cast<uint32_t>(number);
    return true;
}

// UINT64_MAX as the limit lets through any value strtoull reads without ERANGE.
bool SetSeed(const std::string& value, TOptions& options) {
    return ParseUnsigned(value, UINT64_MAX, options.faults.seed);
}

struct TOptionRow {
    const char* name;
    const char* argument;  // the value's name in the usage text
    bool required;
    const char* takes;  // what a wrong value is told it should be
    const char* help;
    TSetter set;
};

constexpr const char* kProbability = "a probability from 0 to 1";

// Row order sets the order in the usage text and the index into the given array of ParseOptions.
const TOptionRow kOptionRows[] = {
    {"--iface", "IF", true, "", "the Ethernet interface the simulated network sits behind",
     SetText<&TOptions::interfaceName>},
    {"--scenario", "FILE", true, "", "the scenario: adapters, links and their behaviour",
     SetText<&TOptions::scenarioPath>},
    {"--pcap", "FILE", false, "", "write every frame received and sent to a pcap savefile",
     SetText<&TOptions::pcapPath>},
    {"--log", "FILE", false, "", "write one JSON line per event to FILE", SetText<&TOptions::logPath>},
    {"--upgrade-dir", "DIR", false, "", "write the firmware images received to DIR",
     SetText<&TOptions::upgradeDir>},
    {"--drop", "P", false, kProbability, "leave the answer out",
     SetProbability<&TFaultSettings::dropProbability>},
    {"--dup", "P", false, kProbability, "send the answer twice",
     SetProbability<&TFaultSettings::duplicateProbability>},
    {"--delay", "MS", false, "milliseconds from 0 to 3600000", "send every answer and indication MS milliseconds later", SetDelay},
    {"--bad-id", "P", false, kProbability, "answer with the previous or an unrelated message id",
     SetProbability<&TFaultSettings::badIdProbability>},
    {"--bad-crc", "P", false, kProbability, "answer with a wrong CRC in the envelope (MMV 1)",
     SetProbability<&TFaultSettings::badCrcProbability>},
    {"--garbage", "P", false, kProbability, "send random bytes first, or cut the answer short",
     SetProbability<&TFaultSettings::garbageProbability>},
    {"--seed", "N", false, "an unsigned number", "seed the fault choices (an unsigned number)", SetSeed},
};

// Matches the full name only, so abbreviations such as "--sc" are unknown.
const TOptionRow* FindOption(std::string_view name) {
    for (const TOptionRow& row : kOptionRows) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}

std::string BuildUsageText() {
    constexpr size_t kLineLength = 100;
    const std::string lead = "usage: plcsim";
    std::string text = lead;
    size_t lineStart = 0;
    for (const TOptionRow& row : kOptionRows) {
        const std::string option = std::string(row.name) + " " + row.argument;
        const std::string item = row.required ? option : "[" + option + "]";
        // A line breaks when the item plus its space would pass 100 characters counted from
        // lineStart. Continuation lines are indented by the width of "usage: plcsim" so items line
        // up.
        if (text.size() - lineStart + 1 + item.size() > kLineLength) {
            text += "\n";
            lineStart = text.size();
            text += std::string(lead.size(), ' ');
        }
        text += " " + item;
    }
    text += "\nSimulates a power-line network behind the Ethernet interface IF until SIGINT or SIGTERM.\n"
            "Each fault option P is the probability, from 0 to 1, of that fault for one answer.\n";
    constexpr size_t kHelpColumn = 22;
    auto addLine = [&](std::string head, const char* help) {
        head = "  " + head;
        // Heads shorter than 22 characters are padded to column 22, so "  --iface IF", 12 long,
        // gets 10 spaces; a longer head gets one space.
        head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
        text += head + help + "\n";
    };
    for (const TOptionRow& row : kOptionRows)
        addLine(std::string(row.name) + " " + row.argument, row.help);
    addLine("--help, -h", "show this text");
    text += "Every option also takes its value as --name=VALUE.\n";
    return text;
}

}  // namespace

const char* UsageText() {
    // Built on the first call only; the static string keeps the returned pointer valid until the
    // program ends.
    static const std::string text = BuildUsageText();
    return text.c_str();
}

bool ParseOptions(int argc, const char* const* argv, TOptions& options, std::string& error) {
    // A required option counts as given when its last value is not empty.
    bool given[std::size(kOptionRows)] = {};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        // Only "--" arguments are split at "=". "--drop=0.5" gives name "--drop" and value "0.5",
        // while "-h=1" stays whole and is refused as unexpected.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        // "--help=x" also matches here and its value is ignored. Later arguments are still parsed,
        // so a bad one still fails.
        if (name == "--help" || name == "-h") {
            options.showHelp = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) {
            error = "unexpected argument \"" + name + "\"";
            return false;
        }
        const TOptionRow* row = FindOption(name);
        if (row == nullptr) {
            error = "unknown option " + name;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like.
            value = argv[++i];
        }
        if (!row->set(value, options)) {
            error = "option " + name + " needs " + row->takes + ", got \"" + value + "\"";
            return false;
        }
        // The index comes from the row's place in kOptionRows. The last occurrence wins, so
        // "--iface eth0 --iface=" leaves --iface not given.
        given[row - kOptionRows] = !value.empty();
    }
    // With help asked for, required options may be left out.
    if (options.showHelp)
        return true;
    for (size_t i = 0; i < std::size(kOptionRows); ++i) {
        if (kOptionRows[i].required && !given[i]) {
            error = "option " + std::string(kOptionRows[i].name) + " is required";
            return false;
        }
    }
    return true;
}

}  // namespace plcsim
