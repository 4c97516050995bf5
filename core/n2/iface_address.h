#pragma once

// plcmgmt_GetMacAddress writes the current Ethernet address of the named
// network interface to out as "AA:BB:CC:DD:EE:FF" (upper-case,
// NUL-terminated; out holds at least 18 bytes). It returns 1 on success; 0,
// with out untouched, when name is null or too long for an interface name,
// the interface does not exist in the calling thread's network namespace, or
// it is not an Ethernet interface (loopback, tunnels and capture
// pseudo-devices have no station address).
#include "plcmgmt/session.h"
