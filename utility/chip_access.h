// The chip access layer: the only code of the utility that calls the
// library, and where the outside tool int6k is asked for an adapter's chip.
//
// The kv functions turn one device-management step of a KRLN-family adapter
// into library calls and the library's result records into the utility's
// records. They run on the user-interface thread one at a time and share the
// module state below without locks. A result record counts as success only
// with status 1 (a confirmation was received and decoded); no function
// throws. MAC texts are "AA:BB:CC:DD:EE:FF", upper case, zero-terminated;
// output MAC buffers hold at least 18 bytes.
#pragma once

#include <cstdint>

#include "device_records.h"
#include "plcmgmt.h"

// Message version of the adapter the last discovery chose; handed to
// plcmgmt_set_mmv before every endpoint change.
extern int discoveredDeviceMMV;
// MAC text of the computer's Ethernet adapter of the last discovery that
// chose an adapter; empty when none did. Every endpoint opens through it.
extern char NICSelected[20];
// The adapter list fetched and freed by kvGetLocalEndpointMAC.
extern net_dev* pNetworkAdapters;
// The device password adapters are opened with when the user gave none.
extern char dpw[20];

// Rule values of the priority rules kvSetQosRule writes.
inline constexpr unsigned char CRULE_IGMP_Value[5] = {0x01, 0x00, 0x5E, 0x00, 0x02};
inline constexpr unsigned char CRULE_UCAST_ADDR_Value[1] = {0x00};
inline constexpr unsigned char CRULE_MCAST_ADDR_IPv4_Value[3] = {0x01, 0x00, 0x5E};

// Discovery (500 ms) through the Ethernet adapter nicMAC. The local adapter
// is the first that answered with node type 0 or 1 (found = true); without
// one, the last that answered (found = false). 1 when any adapter answered,
// with its MAC text in localMAC and the module state set; 0 otherwise, with
// NICSelected empty.
int kvGetLocalEndpointMAC(const char* nicMAC, char* localMAC, bool* found);

// As kvGetLocalEndpointMAC, but only adapters of node type 0 or 1 (the KRLN
// family) count, and the last of them wins. 1 when there was one.
int kvGetLocalMAC_Only_KRLN(const char* nicMAC, char* localMAC);

// Makes deviceMAC the adapter every later command goes to, opened through
// NICSelected with the default device password or the one given. Non-zero on
// success.
uint8_t kvSetL2EndpointMMV(const char* deviceMAC);
uint8_t kvSetL2EndpointMMV(const char* deviceMAC, const char* devicePassword);

// One "REM" record per station of the endpoint's network statistics, put at
// the head of list (so in reverse order, before what list held); returns the
// new head, or list itself when the statistics could not be read.
TESSO_DEVICE* kvGetRemoteRates(TESSO_DEVICE* list);

// The same with rate records.
TESSO_DEVICE_AVGRATE* kvGetDeviceToAllAvgRate(TESSO_DEVICE_AVGRATE* list);

// The rates between the endpoint and deviceMAC, in Mbit/s: tx from the
// endpoint, rx towards it. 1 when that station is in the statistics.
int kvGetDeviceToDevcieAvgRate(const char* deviceMAC, int* txRate, int* rxRate);

// The endpoint's station information: 1 and a copy in info. The copy holds
// the fixed fields only: its entry list and text are released here (entries
// and text null, their counts 0), so the caller owns nothing.
int kvGetDeviceVersion(tS_APSTA_INFO_CNF* info);

// Writes the network key derived from networkPassword (8 to 64 characters)
// into the endpoint. 1 when the adapter took it. When no key can be derived
// the library is closed.
int kvSetDevicNMK(const char* networkPassword);

// Replaces the endpoint's priority rules by four: IGMP at 3, unicast at
// priority, two multicast rules at 2 and 1. priority must be 0 to 3 (any
// other value changes nothing and gives 0). 1 when the rules were stored.
int kvSetQosRule(int priority, const char* chipset);

// Reads the endpoint's rules; a second rule with a priority of 0 to 3 sets
// *priority. Returns the library's result (non-zero on success).
int kvGetQosUnicast(int* priority, const char* chipset);

// Writes the standby parameter: bit 15 enable, bits 0 to 11 timeOut. 1 when
// the adapter took it.
int kvSetStandbyMode(uint8_t enable, uint16_t timeOut, const char* chipset);

// Reads the standby parameter; *enabled gets its bit 15. 1 when it was read
// as one 16-bit value.
int kvGetStandbyMode(int* enabled, const char* chipset);

// 1 when the device key derived from devicePassword equals the one the
// endpoint reports (parameters 9 to 12).
int kvCheckDPW(const char* devicePassword);

// Restarts the endpoint. 1 when it confirmed.
int kvReset();

// Asks int6k (on Ethernet adapter nicNumber) for the chip and firmware of
// deviceMAC: the output's words (split at blanks only, so a line end stays
// in its word) 2 and 3 go to chip (10 bytes) and firmware (80 bytes),
// truncated to fit; missing words leave their buffer. 1 when int6k printed
// anything, 0 (buffers untouched) otherwise.
int qcGetVersionQCM(int nicNumber, const char* deviceMAC, char* chip, char* firmware);

// The QoS table of a chip: {0, 70} (1300 bytes, 52 rules) for identifiers
// beginning "KRLN321", {1, 105} (1000 bytes, 40 rules) for the others.
tS_plcmgmt_QoS_ParameterSel QosSelectionOf(const char* chipset);

// The standby parameter of a chip: 92 for "KRLN321...", 41 for the others.
uint16_t StandbyParameterOf(const char* chipset);
