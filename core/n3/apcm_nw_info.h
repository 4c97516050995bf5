#pragma once

#include <cstdint>

#include "n2/octet_stream.h"
#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// The two request bytes in argument order.
TOctetStream EncodeNetworkInfoRequest(uint8_t requestByte1, uint8_t requestByte2);

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 (nothing allocated) for an empty payload or a network count that
// reaches past the payload.
int32_t DecodeNetworkInfo(TWireReader& in, tS_APCM_NW_INFO_CNF& cnf);
