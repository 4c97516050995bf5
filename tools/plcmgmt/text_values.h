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

}  // namespace plccli
