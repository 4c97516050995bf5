// plcmgmt: the command-line tool over the library's C interface. main parses
// the line, finds the command's row, runs it and turns the outcome into the
// output and the exit code; every failure ends as one line on standard error.
#include <iostream>

#include "cli_options.h"
#include "commands.h"
#include "exit_codes.h"
#include "help_text.h"
#include "plcmgmt.h"
#include "text_values.h"

namespace plccli {

namespace {

// The row whose one or two words start the command line; the words after
// them are left in *words.
const CommandRow* FindCommand(const CliOptions& options, Words* words) {
    for (const CommandRow& row : CommandTable()) {
        const std::string name = row.name;
        const size_t blank = name.find(' ');
        if (blank == std::string::npos) {
            if (name == options.command) {
                *words = options.arguments;
                return &row;
            }
            continue;
        }
        if (name.substr(0, blank) == options.command && !options.arguments.empty() &&
            name.substr(blank + 1) == options.arguments[0]) {
            words->assign(options.arguments.begin() + 1, options.arguments.end());
            return &row;
        }
    }
    return nullptr;
}

// The result with every text in it made safe for a terminal, for the text
// form: adapters supply some of those texts, and the printers show them as
// they are. JSON output keeps the texts (JSON itself escapes the controls
// below 0x20): it is read by programs, which need the adapter's own bytes.
Json TerminalSafeResult(const Json& result) {
    Json safe = result;
    if (safe.is_string())
        safe = TerminalSafeText(safe.get<std::string>());
    else if (safe.is_structured())
        for (Json& item : safe)
            item = TerminalSafeResult(item);
    return safe;
}

void PrintVersion(std::ostream& out) {
    plcmgmt_version_info version{};
    plcmgmt_version(&version);
    out << "plcmgmt " << unsigned(version.major) << '.' << unsigned(version.minor) << '.' << version.build << '\n'
        << plcmgmt_pcap_version() << '\n';
}

ExitCode Run(const std::vector<std::string>& arguments) {
    const CliOptions options = ParseCommandLine(arguments);
    if (options.version) {
        PrintVersion(std::cout);
        return ExitCode::kSuccess;
    }
    if (options.command.empty()) {
        PrintToolHelp(options.help ? std::cout : std::cerr);
        return options.help ? ExitCode::kSuccess : ExitCode::kUsage;
    }
    Words words;
    const CommandRow* row = FindCommand(options, &words);
    if (row == nullptr && options.help) {
        // "plcmgmt qos --help": the family has no help of its own.
        PrintToolHelp(std::cout);
        return ExitCode::kSuccess;
    }
    if (row == nullptr) {
        std::string name = options.command;
        if (!options.arguments.empty() && (name == "param" || name == "qos" || name == "standby" || name == "keys"))
            name += " " + options.arguments[0];
        throw CliFailure(ExitCode::kUsage, "unknown command '" + name + "' (see plcmgmt --help)");
    }
    if (options.help) {
        PrintCommandHelp(*row, std::cout);
        return ExitCode::kSuccess;
    }
    if (words.size() < row->minWords || words.size() > row->maxWords)
        throw CliFailure(ExitCode::kUsage, "usage: " + CommandSynopsis(*row));
    if (options.devicePassword)
        CheckPasswordLength(*options.devicePassword, 16, 64, "the device password given with --dpw");

    const Json result = row->run(options, words);
    // Adapter texts come from the wire and need not be UTF-8: such bytes are
    // replaced in JSON instead of failing the whole output.
    if (options.json)
        std::cout << result.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    else
        row->printText(TerminalSafeResult(result), std::cout);
    return ExitCode::kSuccess;
}

}  // namespace

}  // namespace plccli

int main(int argc, char** argv) {
    using namespace plccli;
    try {
        return static_cast<int>(Run(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const CliFailure& failure) {
        // A message may quote an adapter (a refusal text) or what the user
        // typed.
        std::cerr << "plcmgmt: " << TerminalSafeText(failure.what()) << '\n';
        return static_cast<int>(failure.Code());
    } catch (const std::exception& error) {
        std::cerr << "plcmgmt: " << TerminalSafeText(error.what()) << '\n';
        return static_cast<int>(ExitCode::kFailure);
    }
}
