/*
 * Converts MAC addresses and byte strings to and from hexadecimal text. The parsers return nullopt
 * on malformed input rather than a partial result, and both use one digit decoder that accepts
 * either case.
 */
#include "text_format.h"

#include <cstdio>

namespace plcsim {

namespace {

// Returns 0 to 15 for a hexadecimal digit, or -1 for any other character, which both parsers treat
// as failure.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FormatMac(const TMac& mac) {
    // Seventeen characters plus the terminating null.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::optional<TMac> ParseMac(std::string_view text) {
    if (text.size() != 17)
        return std::nullopt;
    TMac mac{};
    for (size_t group = 0; group < mac.size(); ++group) {
        // Groups start every three characters: in "AA:BB:CC:DD:EE:FF", group 2 reads positions 6
        // and 7 and its separator at 8.
        const size_t at = group * 3;
        const int high = HexDigitValue(text[at]);
        const int low = HexDigitValue(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The last group has no separator after it; the length of 17 guarantees text[at + 2]
        // exists for the first five groups.
        if (group + 1 < mac.size() && text[at + 2] != ':' && text[at + 2] != '-')
            return std::nullopt;
        mac[group] = static_cast<uint8_t>(high * 16 + low);
    }
    return mac;
}

std::string FormatHex(const uint8_t* data, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        text.push_back(kDigits[data[i] >> 4]);
        text.push_back(kDigits[data[i] & 0x0F]);
    }
    return text;
}

std::optional<TBytes> ParseHex(std::string_view text) {
    TBytes bytes;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == ':' || c == '\t' || c == '\n') {
            ++i;
            continue;
        }
        // A digit with no partner fails the whole parse. Blanks are skipped only before a pair, so
        // "a b" fails too, while empty text gives an empty result.
        if (i + 1 >= text.size())
            return std::nullopt;
        const int high = HexDigitValue(c);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

}  // namespace plcsim
