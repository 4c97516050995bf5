#include "text_values.h"

#include <cctype>
#include <cstdio>

#include "exit_codes.h"
#include "plcmgmt.h"

namespace plccli {

uint32_t ParseUnsigned(const std::string& text, uint32_t maxValue, const std::string& what) {
    const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t firstDigit = isHex ? 2 : 0;
    const unsigned base = isHex ? 16 : 10;
    uint64_t value = 0;
    bool valid = text.size() > firstDigit;
    for (size_t i = firstDigit; valid && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(isHex ? std::isxdigit(c) : std::isdigit(c))) {
            valid = false;
            break;
        }
        const unsigned digit = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        value = value * base + digit;
        if (value > maxValue)
            throw CliFailure(ExitCode::kUsage, what + " '" + text + "' is above its limit " +
                                                   std::to_string(maxValue));
    }
    if (!valid)
        throw CliFailure(ExitCode::kUsage, what + " '" + text + "' is not a number (decimal, or hexadecimal after 0x)");
    return static_cast<uint32_t>(value);
}

std::string NormaliseMacText(const std::string& text) {
    if (plcmgmt_checkMacAddrFormat(text.c_str()) != 1)
        throw CliFailure(ExitCode::kUsage, "'" + text +
                                               "' is not a MAC address: expected six hexadecimal pairs joined by ':', "
                                               "as 00:1F:84:10:00:01");
    std::string normalised;
    std::string group;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ':') {
            if (group.size() == 1)
                group.insert(group.begin(), '0');
            if (!normalised.empty())
                normalised += ':';
            normalised += group;
            group.clear();
        } else {
            group += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        }
    }
    return normalised;
}

void CheckPasswordLength(const std::string& password, size_t minLength, size_t maxLength,
                         const std::string& what) {
    if (password.size() < minLength || password.size() > maxLength)
        throw CliFailure(ExitCode::kUsage, what + " has " + std::to_string(password.size()) +
                                               " characters; it must have " + std::to_string(minLength) +
                                               " to " + std::to_string(maxLength));
}

std::string HexText(const uint8_t* bytes, size_t count) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

std::string MacText(const uint8_t* mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::string HexWord(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

}  // namespace plccli
