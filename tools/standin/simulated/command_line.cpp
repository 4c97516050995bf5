/*
 * Turns a tool's arguments into one command and its settings. The arguments are first split at
 * blanks into words. ReadOptions consumes the options, collects the other words as positional and
 * counts the key and block operations. ParseCommandLine then checks the combination and picks the
 * command. With no operation, the choice comes from -r and the positional word; otherwise the
 * operation's required options and the place of the address are checked.
 */
#include "command_line.h"

#include <sstream>

namespace qcasim {

namespace {

constexpr unsigned kMaxPositive16 = 65535;

// Splitting every argument at whitespace lets "-C 2" arrive as one argument yet be read as two
// words; empty arguments add nothing.
std::vector<std::string> SplitAtBlanks(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    for (const std::string& argument : arguments) {
        std::istringstream in(argument);
        std::string word;
        while (in >> word)
            words.push_back(word);
    }
    return words;
}

// A decimal number from 1 to 65535, digits only.
std::optional<unsigned> ParsePositive16(const std::string& text) {
    // Five digits cap the value at 99999, so the sum cannot overflow. The range check then rejects
    // 0 and anything above 65535, and leading zeros such as "00012" are accepted as 12.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value == 0 || value > kMaxPositive16)
        return std::nullopt;
    return value;
}

// Reads the options into `line` and the flags below; false with a reason on
// an argument that fits nothing.
struct TOptions {
    // Set by any -i or -ri form; a later one overwrites the adapter number of an earlier one.
    bool hasNic = false;
    bool readInfo = false;
    int operations = 0;  // -J, -MK, -p, -P: exactly one or none
    // Words not starting with '-', such as an address or "all".
    std::vector<std::string> positional;
};

// On success, advances i onto the value, so the caller's loop goes on with the next word; an
// option that is the last word is an error.
bool TakeValue(const std::vector<std::string>& words, size_t& i, std::string& value, std::string& error) {
    if (i + 1 >= words.size()) {
        error = "option " + words[i] + " needs a value";
        return false;
    }
    value = words[++i];
    return true;
}

bool TakeNic(const std::string& text, const std::string& option, TCommandLine& line, TOptions& options,
             std::string& error) {
    const std::optional<unsigned> nic = ParsePositive16(text);
    if (!nic) {
        error = "option " + option + " needs an Ethernet adapter number from 1 to 65535, got \"" + text + "\"";
        return false;
    }
    line.nic = *nic;
    options.hasNic = true;
    return true;
}

bool ReadOptions(const std::vector<std::string>& words, TCommandLine& line, TOptions& options, std::string& error) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        std::string value;
        // The exact forms must be tested before the prefix forms below, which would otherwise read
        // "-ri" as a glued, empty number and fail.
        if (word == "-i" || word == "-ri") {
            if (!TakeValue(words, i, value, error) || !TakeNic(value, word, line, options, error))
                return false;
            // A later -i after -ri keeps readInfo set; the flag is never cleared.
            options.readInfo = options.readInfo || word == "-ri";
        } else if (word.rfind("-ri", 0) == 0) {
            if (!TakeNic(word.substr(3), "-ri", line, options, error))
                return false;
            options.readInfo = true;
        } else if (word.rfind("-i", 0) == 0) {
            if (!TakeNic(word.substr(2), "-i", line, options, error))
                return false;
        } else if (word == "-r") {
            options.readInfo = true;
        } else if (word == "-J" || word == "-p" || word == "-P") {
            if (!TakeValue(words, i, value, error))
                return false;
            // Every operation option counts, even a repeat of the same one, so "-J a -J b" is
            // refused later; the last one seen sets the command.
            ++options.operations;
            if (word == "-J") {
                line.command = ECommand::SET_REMOTE_KEY;
                line.mac = value;
            } else {
                line.command = word == "-p" ? ECommand::READ_BLOCK : ECommand::WRITE_BLOCK;
                line.file = value;
            }
        } else if (word == "-MK") {
            // -MK and -K write the same field, so whichever comes last supplies the network key.
            if (!TakeValue(words, i, line.networkKey, error))
                return false;
            ++options.operations;
            line.command = ECommand::SET_LOCAL_KEY;
        } else if (word == "-D") {
            if (!TakeValue(words, i, line.deviceKey, error))
                return false;
        } else if (word == "-K") {
            if (!TakeValue(words, i, line.networkKey, error))
                return false;
        } else if (word == "-t") {
            // The time-out of the key write: checked, then of no use here.
            if (!TakeValue(words, i, value, error))
                return false;
            if (!ParsePositive16(value)) {
                error = "option -t needs a time-out in milliseconds, got \"" + value + "\"";
                return false;
            }
        } else if (word == "-FF") {
            // -FF and -C overwrite each other, so only the last commit option is kept.
            line.commitOption = word;
        } else if (word == "-C") {
            if (!TakeValue(words, i, value, error))
                return false;
            line.commitOption = "-C " + value;
        } else if (!word.empty() && word[0] == '-') {
            error = "unknown option \"" + word + "\"";
            return false;
        } else {
            options.positional.push_back(word);
        }
    }
    return true;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    TCommandLine line;
    TOptions options;
    if (!ReadOptions(SplitAtBlanks(arguments), line, options, error))
        return std::nullopt;
    // Checked before the operation count, so a line lacking the adapter reports that first.
    if (!options.hasNic) {
        error = "no Ethernet adapter given (-iN or -riN)";
        return std::nullopt;
    }
    if (options.operations > 1) {
        error = "give only one of -J, -MK, -p and -P";
        return std::nullopt;
    }
    // At most one positional word is allowed; the error names the second.
    if (options.positional.size() > 1) {
        error = "more than one address or word: \"" + options.positional[1] + "\"";
        return std::nullopt;
    }
    const std::string positional = options.positional.empty() ? "" : options.positional[0];
    if (options.operations == 1 && options.readInfo) {
        error = "-r does not go with -J, -MK, -p or -P";
        return std::nullopt;
    }
    // With no operation: -r with "all" gives LIST_ALL, -r alone LOCAL_INFO, -r with an address
    // DEVICE_INFO, and an address without -r RATES.
    if (options.operations == 0) {
        if (options.readInfo && positional == "all")
            line.command = ECommand::LIST_ALL;
        else if (options.readInfo)
            line.command = positional.empty() ? ECommand::LOCAL_INFO : ECommand::DEVICE_INFO;
        else if (!positional.empty())
            line.command = ECommand::RATES;
        else {
            error = "nothing to do: no address and no operation";
            return std::nullopt;
        }
        // "all" is a keyword, not an address, so mac stays empty for it.
        line.mac = positional == "all" ? "" : positional;
        return line;
    }
    // Exactly one operation was given here, so line.command was set by it.
    switch (line.command) {
    case ECommand::SET_REMOTE_KEY:
        // -D and -K may stand anywhere on the line, before or after -J.
        if (line.deviceKey.empty() || line.networkKey.empty()) {
            error = "-J needs both -D (device key) and -K (network key)";
            return std::nullopt;
        }
        break;
    case ECommand::READ_BLOCK:
    case ECommand::WRITE_BLOCK:
        // For -p and -P the positional word is the adapter address, as in "-i1 -p out.pib
        // 00:11:22:33:44:55".
        if (positional.empty()) {
            error = "-p and -P need the adapter's address after the file";
            return std::nullopt;
        }
        line.mac = positional;
        return line;
    default:
        break;
    }
    // Only -J and -MK reach here. -J took its address as its own value, so any positional word is
    // left over and refused.
    if (!positional.empty()) {
        error = "unexpected word \"" + positional + "\"";
        return std::nullopt;
    }
    return line;
}

}  // namespace qcasim
