#pragma once

#include <string>

#include "plcmgmt/mac_text.h"  // PLCMGMT_MAC_TEXT_SIZE

// The MAC address texts of the stack. The C interface exports these rules
// under its own names (plcmgmt/mac_text.h, plcmgmt/session.h).

// Length of the text form of a MAC address, "%02X:%02X:%02X:%02X:%02X:%02X".
inline constexpr unsigned int kMacTextLength = PLCMGMT_MAC_TEXT_SIZE - 1;
inline constexpr unsigned int kMacOctets = 6;

// True for six groups of one or two hexadecimal digits (either case) joined
// by single ':' characters, nothing before or after: 11 to 17 characters.
// A null text has no MAC address form.
bool HasMacTextForm(const char* text);

// Fills 6 bytes from the full 17-character form: byte i comes from the
// characters at 3i and 3i + 1, high nibble first; the separators are not
// looked at. Positions past the end of a shorter text count as 0 (they are
// never read). Neither pointer may be null.
void ConvertMacTextAtPositions(const char* text, unsigned char* mac);

// '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else 0.
unsigned char HexDigitValue(char c);

// The one way a caller's MAC text becomes an address: exactly six groups of
// two hexadecimal digits (either case) joined by ':', 17 characters, nothing
// before or after. Writes the 6 bytes to mac and returns true; anything else
// (null, "0:1:2:3:4:5", other separators, a line end) returns false and
// leaves mac untouched.
bool ParseMacText(const char* text, unsigned char* mac);

// Writes the canonical text of an address, "%02X:%02X:%02X:%02X:%02X:%02X",
// and its terminator to out (PLCMGMT_MAC_TEXT_SIZE bytes). Neither pointer
// may be null.
void WriteMacText(const unsigned char* mac, char* out);

// The same text as a string.
std::string FormatMacText(const unsigned char* mac);
