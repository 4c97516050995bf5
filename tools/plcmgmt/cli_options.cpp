/*
 * Turns the program's argument words into one CliOptions record, checking only their form and
 * nothing against the network. ParseCommandLine walks the words once: a word starting with '-'
 * goes first to TakeFlag, then to TakeValueOption, which finds it in kValueOptions and hands the
 * value to StoreValue. StoreValue keeps text values as given and parses the numeric ones with an
 * upper bound. The first other word becomes the command and the rest become its arguments. Any
 * word not recognised while options are still open is a usage error.
 */
#include "cli_options.h"

#include "exit_codes.h"
#include "text_values.h"

namespace plccli {

namespace {

// The options that take a value, and where the value goes.
enum class ValueOption { kIface, kDevicePassword, kMmv, kTimeout, kWidth, kKind };

struct ValueOptionRow {
    const char* name;
    ValueOption option;
};

constexpr ValueOptionRow kValueOptions[] = {
    {"--iface", ValueOption::kIface},     {"--dpw", ValueOption::kDevicePassword},
    {"--mmv", ValueOption::kMmv},         {"--timeout", ValueOption::kTimeout},
    {"--width", ValueOption::kWidth},     {"--kind", ValueOption::kKind},
};

// Discovery listens at least once; an hour is far beyond any real answer.
constexpr unsigned kMaxDiscoveryMs = 3600000;

void StoreValue(ValueOption option, const std::string& value, CliOptions& options) {
    switch (option) {
    case ValueOption::kIface:
        options.iface = value;
        break;
    case ValueOption::kDevicePassword:
        options.devicePassword = value;
        break;
    case ValueOption::kMmv:
        options.mmv = ParseUnsigned(value, 0xFF, "--mmv");
        break;
    case ValueOption::kTimeout:
        options.discoveryMs = ParseUnsigned(value, kMaxDiscoveryMs, "--timeout");
        break;
    case ValueOption::kWidth:
        // The parse allows values up to 4, and zero is refused just below, so only 1 to 4 get
        // through.
        options.width = ParseUnsigned(value, 4, "--width");
        if (*options.width == 0)
            throw CliFailure(ExitCode::kUsage, "--width 0 is not a value width: use 1, 2, 3 or 4");
        break;
    case ValueOption::kKind:
        options.kind = value;  // checked by the upgrade command against its kinds
        break;
    }
}

// True when word is a value option (as "--name VALUE" or "--name=VALUE").
bool TakeValueOption(const std::vector<std::string>& words, size_t& position, CliOptions& options) {
    const std::string& word = words[position];
    for (const ValueOptionRow& row : kValueOptions) {
        const std::string name = row.name;
        if (word == name) {
            // A value option as the last word, e.g. a trailing "--iface", has no value to take and
            // fails here.
            if (position + 1 >= words.size())
                throw CliFailure(ExitCode::kUsage, "option " + name + " needs a value");
            // The pre-increment uses up the value word, so the caller's loop skips it. The value
            // is taken even when it starts with '-', e.g. "--dpw -x" stores "-x".
            StoreValue(row.option, words[++position], options);
            return true;
        }
        // Prefix test for the "=" form. "--mmv=3" stores "3", while "--mmv=" stores an empty value
        // that the number parse then has to judge.
        if (word.rfind(name + "=", 0) == 0) {
            StoreValue(row.option, word.substr(name.size() + 1), options);
            return true;
        }
    }
    return false;
}

bool TakeFlag(const std::string& word, CliOptions& options) {
    if (word == "--json")
        options.json = true;
    else if (word == "--legacy")
        options.legacyKeys = true;
    else if (word == "--help" || word == "-h")
        options.help = true;
    else if (word == "--version")
        options.version = true;
    else if (word == "--coredump")
        options.coredump = true;
    else
        return false;
    return true;
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& words) {
    CliOptions options;
    bool optionsEnded = false;
    for (size_t position = 0; position < words.size(); ++position) {
        const std::string& word = words[position];
        // A lone "-" is too short to count as an option, and after "--" nothing is one, so both
        // become the command or an argument.
        const bool looksLikeOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (looksLikeOption && word == "--") {
            optionsEnded = true;
            continue;
        }
        if (looksLikeOption) {
            // Flags are tried first. A word that is neither a flag nor a value option stops
            // parsing with a usage error.
            if (!TakeFlag(word, options) && !TakeValueOption(words, position, options))
                throw CliFailure(ExitCode::kUsage, "unknown option '" + word + "' (see plcmgmt --help)");
            continue;
        }
        // The first positional word is the command and later ones follow in order: "param get 5"
        // gives command "param" and arguments ["get", "5"].
        if (options.command.empty())
            options.command = word;
        else
            options.arguments.push_back(word);
    }
    return options;
}

}  // namespace plccli
