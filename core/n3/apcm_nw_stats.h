#pragma once

#include <cstdint>

#include "n2/octet_stream.h"
#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// The selector, then the 7-byte network identifier, both as the caller gave them.
TOctetStream EncodeNetworkStatisticsRequest(const tS_APCM_NW_STATS_REQ& req);

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 for an empty payload or a station count that reaches past the
// payload; cnf is then empty (num_stations 0, no list).
int32_t DecodeNetworkStatistics(TWireReader& in, tS_APCM_NW_STATS_CNF& cnf);
