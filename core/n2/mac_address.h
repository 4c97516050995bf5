#pragma once

#include <string>

#include "n2/export.h"

// checkMacAddrFormat, ETHER_ATON, convert_ascii_byte and
// plcmgmt_FormatMACAddress are part of the C interface, declared in
// plcmgmt/mac_text.h.
#include "plcmgmt/mac_text.h"

// Length of the text form of a MAC address, "%02X:%02X:%02X:%02X:%02X:%02X".
inline constexpr unsigned int kMacTextLength = PLCMGMT_MAC_TEXT_SIZE - 1;
inline constexpr unsigned int kMacOctets = 6;

// The one way a caller's MAC text becomes an address: exactly six groups of
// two hexadecimal digits (either case) joined by ':', 17 characters, nothing
// before or after. Writes the 6 bytes to mac and returns true; anything else
// (null, "0:1:2:3:4:5", other separators, a line end) returns false and
// leaves mac untouched.
bool ParseMacText(const char* text, unsigned char* mac);

// The canonical text of an address, "%02X:%02X:%02X:%02X:%02X:%02X".
std::string FormatMacText(const unsigned char* mac);

// For C callers: plcmgmt_checkMacAddrFormat (checkMacAddrFormat as 1 or 0)
// and plcmgmt_ConvertMACAddress (ETHER_ATON).
#include "plcmgmt/session.h"
