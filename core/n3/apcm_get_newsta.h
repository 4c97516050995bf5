#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 (nothing allocated) for an empty payload, one that ends inside a
// station, or a text longer than its 64-byte area.
int32_t DecodeNewStations(TWireReader& in, tS_APCM_GET_NEWSTA_CNF& cnf);
