// The device operations every page of the utility calls. Each takes the
// chip identifier of the adapter it works on: identifiers beginning "KRLN"
// are driven through the library (the kv functions), all others through
// outside tools chosen by chip (see chip_routing.h), whose text output is
// read by tool_output_parsers.h.
//
// Every operation returns 1 for success and 0 for failure and never throws:
// an error inside one ends it at its boundary with its failure value (1 for
// the reads that leave the lists and records as they stand). Texts are
// narrow and zero-terminated; everything copied into a record field is
// truncated to it. nicNumber is the 1-based Ethernet adapter
// (CGlobleVariable::nNICNumber). All of them run on the user-interface
// thread, one at a time.
#pragma once

#include "device_records.h"

// Adapter nicNumber of pcapdevs' list into profile, the number of adapters
// into nicCount; 1 when nicNumber is at most that number. When pcapdevs lists
// nothing, profile and nicCount are left as they were.
int KaplcGetNIC(int nicNumber, TESSO_NICPROFILE* profile, int* nicCount);

// The local adapter's chip identifier into chipset (at least 10 bytes): as
// int6k names it, or "KRLN" when only the library finds a KRLN adapter
// (chipset is left otherwise). 1 when either answered.
int KaplcGetLocalChipset(int nicNumber, char* chipset);

// The scan: the adapters of the power-line network into *list (which may be
// replaced even on failure; the previous list is not freed). On the KRLN path
// the remote adapters come in the order of the local adapter's statistics
// and the local adapter ("LOC") last; on the other path in reverse order of
// plctool's lines, its first line ("LOC") last.
int KaplcGetDeviceInfoAll(int nicNumber, const char* chipset, TESSO_DEVICE** list);

// Rates between deviceMAC and every other adapter into *list.
int KaplcGetDeviceToAllAvgRate(const char* deviceMAC, int nicNumber, const char* chipset,
                               TESSO_DEVICE_AVGRATE** list);

// Rates between fromMAC and toMAC (Mbit/s); left as they were on failure.
int KaplcGetDeviceToDeviceAvgRate(const char* fromMAC, const char* toMAC, int nicNumber, const char* chipset,
                                  int* txRate, int* rxRate);

// Writes the network key of networkPassword into the adapter deviceMAC,
// which must accept devicePassword; the records of that adapter in list keep
// both passwords.
int KaplcSetRemoteDeviceNMK(int nicNumber, const char* chipset, const char* deviceMAC, const char* devicePassword,
                            const char* networkPassword, TESSO_DEVICE* list);

// The same for the local adapter; its records keep the network password.
int KaplcSetLocalDeviceNMK(int nicNumber, const char* chipset, const char* networkPassword, TESSO_DEVICE* list);

// Writes the priority (0 to 3) into the adapter and its record; 0 also when
// list has no record of the adapter.
int KaplcSetDevicePriority(const char* deviceMAC, int nicNumber, const char* chipset, PRIORITY_MODEL priority,
                           TESSO_DEVICE* list);

// Reads the adapter's priority into *priority (1 when it cannot be read on
// the tool path) and a value of 0 to 3 into its record.
int KaplcGetDevicePriorityA(const char* deviceMAC, int nicNumber, const char* chipset, int* priority,
                            TESSO_DEVICE* list);

// Writes the standby mode into the adapter (a KRLN adapter restarts to take
// it) and its record; 0 also when list has no record of the adapter.
int KaplcSetDeviceStandbyMode(const char* deviceMAC, int nicNumber, const char* chipset, STANDBY_MODEL mode,
                              TESSO_DEVICE* list);

// Reads the adapter's standby setting as stored (the enable bit on the KRLN
// path, the parameter byte, 8 or 0, otherwise) into *raw, and the mode it
// means into the adapter's record.
int KaplcGetDeviceStandbyModeA(const char* deviceMAC, int nicNumber, const char* chipset, int* raw,
                               TESSO_DEVICE* list);
