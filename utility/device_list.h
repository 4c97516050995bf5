// Work on the device and rate lists: record lookups by MAC text, reversing
// the device list, sorting rates, and the colon form of a key.
#pragma once

#include "device_records.h"
#include "plcmgmt.h"

// Length of the MAC text "AA:BB:CC:DD:EE:FF" (without its terminator);
// records are matched on this many characters of their szMAC.
inline constexpr std::size_t kMacTextLength = PLCMGMT_MAC_TEXT_SIZE - 1;

// True when both MAC texts agree in their first 17 characters (or are equal
// and shorter).
bool IsSameMac(const char* mac, const char* otherMac);

// The first record of the list whose szMAC matches deviceMAC, or none.
TESSO_DEVICE* FindDevice(TESSO_DEVICE* list, const char* deviceMAC);

// Lookups on the first record whose szMAC matches deviceMAC: 1 when there is
// one (the value was stored or read), 0 otherwise (nothing changes).
int SetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int priority);
int GetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int* priority);
int SetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int mode);
int GetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int* mode);

// The stored priority and standby mode of an adapter, for the pages.
int KaplcGetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int* priority);
int KaplcGetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int* mode);

// Reverses the list in place by relinking its records; returns the new head.
TESSO_DEVICE* Inverse(TESSO_DEVICE* list);

// Puts a copy of record into a list sorted by nTxRate + nRxRate, largest
// first, and returns the list's new head. A copy whose sum equals the head's
// goes right behind the head; further down, it goes in front of the records
// with the same sum. A null record leaves the list as it is.
TESSO_DEVICE_AVGRATE* Insert(const TESSO_DEVICE_AVGRATE* record, TESSO_DEVICE_AVGRATE* sorted);

// A new list of copies of the records, sorted as Insert does; list is left
// as it was.
TESSO_DEVICE_AVGRATE* InsertSort(const TESSO_DEVICE_AVGRATE* list);

// Room InsertColon needs at out.
inline constexpr std::size_t kColonHexSize = 50;

// Writes the 32 hexadecimal digits of hex as 16 pairs joined by ":" (47
// characters and a terminator) into out, which has room for 50 bytes; the
// rest of those 50 bytes is zeroed. Digits after the 32nd are ignored; a
// shorter text gives the pairs it holds (a last odd digit alone), so nothing
// is read past its end.
void InsertColon(const char* hex, char* out);
