#pragma once

#include <cstdint>

#include "n2/export.h"

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value all
// ones, final inversion) over length bytes; a negative length counts as 0.
extern "C" PLCMGMT_API uint32_t plcmgmt_CRC32(const unsigned char* data, int length);
