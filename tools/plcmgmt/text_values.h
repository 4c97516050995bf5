// Checking and converting the texts a user types, and formatting the bytes
// the library hands back. Every check throws CliFailure(kUsage) with the
// value and the limit in its message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plccli {

// Decimal, or hexadecimal with a 0x prefix; at most maxValue. what names the
// argument in the message ("--mmv", "parameter id").
uint32_t ParseUnsigned(const std::string& text, uint32_t maxValue, const std::string& what);

// A MAC address text in the form the library accepts (six groups of one or
// two hexadecimal digits joined by ':'), returned in its full upper-case
// form "00:1F:84:10:00:01", which is what every open call expects.
std::string NormaliseMacText(const std::string& text);

// Password lengths are the key derivation's own limits; a password outside
// them would derive nothing.
void CheckPasswordLength(const std::string& password, size_t minLength, size_t maxLength,
                         const std::string& what);

// Upper-case hexadecimal without separators: "B59319D7...".
std::string HexText(const uint8_t* bytes, size_t count);
// "00:1F:84:10:00:01"
std::string MacText(const uint8_t* mac);
// "0x017F024E"
std::string HexWord(uint32_t value, int digits = 8);

// A text that did not come from us (an adapter's info or station text, a
// refusal message), made safe to print on a terminal: control characters
// (below 0x20, 0x7F, and U+0080 to U+009F, which some terminals take as
// escape sequences too) and every byte that is not part of valid UTF-8 are
// written as \xNN, and a backslash as \\, so that the text can neither move
// the cursor, recolour or rewrite the screen, nor pass itself off as one of
// these escapes. Valid UTF-8 is kept, so that names in any script stay
// readable.
std::string TerminalSafeText(const std::string& text);

}  // namespace plccli
