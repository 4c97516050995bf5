/*
 * Checks, parses and prints the colon-separated text form of a six-byte MAC address.
 * HasMacTextForm accepts the loose form with one or two digits per group. ParseMacText accepts
 * only the strict 17-character form and writes nothing when it fails. ConvertMacTextAtPositions
 * reads fixed positions and checks nothing. WriteMacText and FormatMacText produce the uppercase
 * canonical text, and HexDigitValue turns each digit into its value for both readers.
 */
#include "n2/mac_address.h"

#include <cstdio>
#include <cstring>

#include "n2/log.h"

namespace {

constexpr unsigned int kMacGroups = 6;
constexpr unsigned int kMaxDigitsPerGroup = 2;
// In the full form each byte takes two digits and one separator.
constexpr unsigned int kCharsPerOctet = 3;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool HasMacTextForm(const char* text) {
    if (text == nullptr)
        return false;
    // One character more than the longest form is enough to refuse a long
    // text without walking all of it.
    const size_t length = strnlen(text, kMacTextLength + 1);
    if (length > kMacTextLength)
        return false;
    unsigned int separators = 0;
    unsigned int digitsInGroup = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == ':') {
            // A ':' with no digits before it fails, which covers a leading ':' and "::". So does a
            // sixth separator, because six groups need only five.
            if (digitsInGroup == 0 || ++separators >= kMacGroups)
                return false;
            digitsInGroup = 0;
        } else if (!IsHexDigit(text[i]) || ++digitsInGroup > kMaxDigitsPerGroup) {
            return false;
        }
    }
    // The last group must not be empty either: "AA:BB:CC:DD:EE:" is five
    // bytes, not six.
    return separators == kMacGroups - 1 && digitsInGroup > 0;
}

void ConvertMacTextAtPositions(const char* text, unsigned char* mac) {
    PLCMGMT_ASSERT(text != nullptr && mac != nullptr);
    const size_t length = strnlen(text, kMacTextLength);
    // Positions at or past the bounded length count as 0. For "AB:C", mac[0] is 0xAB, mac[1] takes
    // 'C' at position 3 and 0 from position 4, giving 0xC0, and every later byte is 0.
    auto nibbleAt = [&](size_t pos) { return pos < length ? HexDigitValue(text[pos]) : 0; };
    for (unsigned int i = 0; i < kMacOctets; ++i) {
        const size_t pos = i * kCharsPerOctet;
        mac[i] = static_cast<unsigned char>(nibbleAt(pos) << 4 | nibbleAt(pos + 1));
    }
}

unsigned char HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    return 0;
}

bool ParseMacText(const char* text, unsigned char* mac) {
    // The bound of 18 makes any longer text measure 18, which is not 17, so it fails without being
    // read to its end.
    if (text == nullptr || mac == nullptr || strnlen(text, kMacTextLength + 1) != kMacTextLength)
        return false;
    // Bytes collect here first and are copied out only after all six groups pass, so mac stays
    // unchanged on failure.
    unsigned char parsed[kMacOctets];
    for (unsigned int i = 0; i < kMacOctets; ++i) {
        const size_t pos = i * kCharsPerOctet;
        const bool isLast = i + 1 == kMacOctets;
        // The last group needs no separator check: the length test already guarantees the
        // terminator at position 17.
        if (!IsHexDigit(text[pos]) || !IsHexDigit(text[pos + 1]) || (!isLast && text[pos + 2] != ':'))
            return false;
        parsed[i] = static_cast<unsigned char>(HexDigitValue(text[pos]) << 4 | HexDigitValue(text[pos + 1]));
    }
    std::memcpy(mac, parsed, sizeof parsed);
    return true;
}

void WriteMacText(const unsigned char* mac, char* out) {
    PLCMGMT_ASSERT(mac != nullptr && out != nullptr);
    std::snprintf(out, PLCMGMT_MAC_TEXT_SIZE, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
}

std::string FormatMacText(const unsigned char* mac) {
    char text[PLCMGMT_MAC_TEXT_SIZE];
    WriteMacText(mac, text);
    return text;
}

