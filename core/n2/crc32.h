#pragma once

#include <cstdint>

// plcmgmt_CRC32: CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320,
// initial value all ones, final inversion), part of the C interface.
#include "plcmgmt/session.h"
