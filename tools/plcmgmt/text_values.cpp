/*
 * Converts between command-line text and values. ParseUnsigned and NormaliseMacText read what the
 * user typed and throw CliFailure with kUsage on bad input, and CheckPasswordLength enforces a
 * length range. The Hex and Mac helpers format bytes and words. TerminalSafeText rewrites
 * arbitrary bytes so that only printable ASCII and well-formed UTF-8 outside the C1 range reach
 * the terminal. It doubles backslashes so its own \xNN escapes cannot be mistaken for text.
 */
#include "text_values.h"

#include <cctype>
#include <cstdio>

#include "exit_codes.h"
#include "plcmgmt.h"

namespace plccli {

namespace {

// Octets of the UTF-8 sequence that starts at text[at], 0 when none starts
// there: a bad lead byte, a missing or bad continuation byte, an overlong
// form, a surrogate or a code point above U+10FFFF.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto octet = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = octet(at);
    size_t length = 0;
    // Only four lead bytes narrow the second byte's range; every later continuation byte must lie
    // in 0x80 to 0xBF. For example, E0 A0 80 gives 3, while E0 9F BF is overlong and gives 0.
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0;  // below: overlong
        if (lead == 0xED)
            secondMax = 0x9F;  // above: surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;  // below: overlong
        if (lead == 0xF4)
            secondMax = 0x8F;  // above: beyond U+10FFFF
    } else {
        return 0;
    }
    // Too few bytes are left for the whole sequence, as with a lead at the very end, so reading on
    // would pass the end of text.
    if (text.size() - at < length)
        return 0;
    if (octet(at + 1) < secondMin || octet(at + 1) > secondMax)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (octet(at + i) < 0x80 || octet(at + i) > 0xBF)
            return 0;
    return length;
}

void AppendEscapedOctet(std::string& out, unsigned char octet) {
    char escape[5];
    // Five chars hold the backslash, the x, two hex digits and the terminator.
    std::snprintf(escape, sizeof escape, "\\x%02x", octet);
    out += escape;
}

}  // namespace

uint32_t ParseUnsigned(const std::string& text, uint32_t maxValue, const std::string& what) {
    const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t firstDigit = isHex ? 2 : 0;
    const unsigned base = isHex ? 16 : 10;
    uint64_t value = 0;
    // An empty text is rejected here. "0x" alone has size 2, so isHex is false; it is then read as
    // decimal and fails at the x.
    bool valid = text.size() > firstDigit;
    for (size_t i = firstDigit; valid && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(isHex ? std::isxdigit(c) : std::isdigit(c))) {
            valid = false;
            break;
        }
        // toupper maps a-f to A-F, so for example "0x1f" gives 1 * 16 + 15 = 31.
        const unsigned digit = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        value = value * base + digit;
        // The limit is tested after each digit. value is therefore at most maxValue before the
        // next multiply by 16 and add of at most 15, which keeps it far inside 64 bits.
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
    // The loop runs one step past the end so the last group is flushed too. A one-digit group gets
    // a leading zero and letters are upper-cased, so "a" becomes "0A".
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
        // Each byte becomes two upper-case hex digits with no separator, so count bytes give 2 *
        // count characters.
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

std::string MacText(const uint8_t* mac) {
    char text[PLCMGMT_MAC_TEXT_SIZE];
    plcmgmt_FormatMACAddress(mac, text);
    return text;
}

std::string HexWord(uint32_t value, int digits) {
    char text[16];
    // digits is the minimum number of hex digits, padded with zeros; for example 0x1F with 8 gives
    // "0x0000001F".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string TerminalSafeText(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char octet = static_cast<unsigned char>(text[at]);
        // Doubling the backslash keeps a literal "\x41" in the input distinct from an escape this
        // function adds.
        if (octet == '\\') {
            safe += "\\\\";
            ++at;
        } else if (octet < 0x20 || octet == 0x7F) {
            AppendEscapedOctet(safe, octet);
            ++at;
        } else if (octet < 0x80) {
            safe += static_cast<char>(octet);
            ++at;
        } else if (const size_t length = Utf8SequenceLength(text, at); length == 0) {
            AppendEscapedOctet(safe, octet);
            ++at;
        } else if (octet == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F: the C1 controls, CSI among them.
            AppendEscapedOctet(safe, octet);
            AppendEscapedOctet(safe, static_cast<unsigned char>(text[at + 1]));
            at += 2;
        } else {
            // Any other valid sequence is copied whole.
            safe.append(text, at, length);
            at += length;
        }
    }
    return safe;
}

}  // namespace plccli
