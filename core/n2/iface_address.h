#pragma once

// Writes the current Ethernet address of the named network interface to out
// as "AA:BB:CC:DD:EE:FF" (upper-case, NUL-terminated; out holds
// PLCMGMT_MAC_TEXT_SIZE bytes). Returns true on success; false, with out
// untouched, when a pointer is null, name is too long for an interface
// name, the interface does not exist in the calling thread's network
// namespace, or it is not an Ethernet interface (loopback, tunnels and
// capture pseudo-devices have no station address).
bool ReadInterfaceMacText(const char* name, char* out);
