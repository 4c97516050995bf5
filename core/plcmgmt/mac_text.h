/* MAC address texts. checkMacAddrFormat, ETHER_ATON and convert_ascii_byte
 * are the same functions as plcmgmt_checkMacAddrFormat and
 * plcmgmt_ConvertMACAddress (session.h), kept for callers written against
 * the plain names. */
#ifndef PLCMGMT_MAC_TEXT_H
#define PLCMGMT_MAC_TEXT_H

#include <stdbool.h>

#include "plcmgmt/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* True for six groups of one or two hexadecimal digits (either case) joined
 * by single ':' characters, nothing before or after: 11 to 17 characters.
 * A null text is not a MAC address. */
PLCMGMT_EXPORT bool checkMacAddrFormat(const char* text);

/* Fills 6 bytes from the full 17-character form: byte i comes from the
 * characters at 3i and 3i + 1, high nibble first; the separators are not
 * looked at, so "aa-bb-cc-dd-ee-ff" converts too. Positions past the end of
 * a shorter text count as 0 (they are never read). Pass the full form: the
 * short "0:1:2:3:4:5" passes checkMacAddrFormat but does not convert to
 * 00:01:02:03:04:05. */
PLCMGMT_EXPORT void ETHER_ATON(const char* text, unsigned char* mac);

/* Room for the text of an address, "%02X:%02X:%02X:%02X:%02X:%02X" and its
 * terminator. */
#define PLCMGMT_MAC_TEXT_SIZE 18

/* Writes the 6 bytes at mac to out as upper-case text, two digits a byte
 * joined by ':' (out holds PLCMGMT_MAC_TEXT_SIZE bytes). 1 when written, 0
 * (out untouched) when either pointer is NULL. */
PLCMGMT_EXPORT int plcmgmt_FormatMACAddress(const unsigned char* mac, char* out);

/* '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else 0. */
PLCMGMT_EXPORT unsigned char convert_ascii_byte(char c);

#ifdef __cplusplus
}
#endif

#endif
