#pragma once

#include <string>

#include "n2/export.h"

// Length of the text form of a MAC address, "%02X:%02X:%02X:%02X:%02X:%02X".
inline constexpr unsigned int kMacTextLength = 17;
inline constexpr unsigned int kMacOctets = 6;

// True for six groups of one or two hexadecimal digits (either case) joined
// by single ':' characters, nothing before or after: 11 to 17 characters.
// A null text is not a MAC address.
bool checkMacAddrFormat(const char* text);

// Fills 6 bytes from the full 17-character form: byte i comes from the
// characters at 3i and 3i + 1, high nibble first; the separators are not
// looked at, so "aa-bb-cc-dd-ee-ff" converts too. Positions past the end of a
// shorter text count as 0 (they are never read). Pass the full form: the
// short "0:1:2:3:4:5" passes checkMacAddrFormat but does not convert to
// 00:01:02:03:04:05.
void ETHER_ATON(const char* text, unsigned char* mac);

// The one way a caller's MAC text becomes an address: exactly six groups of
// two hexadecimal digits (either case) joined by ':', 17 characters, nothing
// before or after. Writes the 6 bytes to mac and returns true; anything else
// (null, "0:1:2:3:4:5", other separators, a line end) returns false and
// leaves mac untouched.
bool ParseMacText(const char* text, unsigned char* mac);

// The canonical text of an address, "%02X:%02X:%02X:%02X:%02X:%02X".
std::string FormatMacText(const unsigned char* mac);

// '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else 0.
unsigned char convert_ascii_byte(char c);

// For C callers: plcmgmt_checkMacAddrFormat (checkMacAddrFormat as 1 or 0)
// and plcmgmt_ConvertMACAddress (ETHER_ATON).
#include "plcmgmt/session.h"
