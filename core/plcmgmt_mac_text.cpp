// The MAC address texts of the C interface: the stack's rules under their
// exported names, the plain ones (mac_text.h) and the plcmgmt_ ones
// (session.h).
#include "n2/mac_address.h"
#include "plcmgmt/mac_text.h"
#include "plcmgmt/session.h"

extern "C" {

bool checkMacAddrFormat(const char* text) {
    return HasMacTextForm(text);
}

unsigned char plcmgmt_checkMacAddrFormat(const char* text) {
    return HasMacTextForm(text) ? 1 : 0;
}

void ETHER_ATON(const char* text, unsigned char* mac) {
    ConvertMacTextAtPositions(text, mac);
}

void plcmgmt_ConvertMACAddress(const char* text, unsigned char* mac) {
    ConvertMacTextAtPositions(text, mac);
}

unsigned char convert_ascii_byte(char c) {
    return HexDigitValue(c);
}

int plcmgmt_FormatMACAddress(const unsigned char* mac, char* out) {
    if (mac == nullptr || out == nullptr)
        return 0;
    WriteMacText(mac, out);
    return 1;
}

}  // extern "C"
