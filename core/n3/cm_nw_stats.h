#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 (table null) when the payload is empty or the count reaches past its
// end.
int32_t DecodeAverageRates(TWireReader& in, tS_CM_NW_STATS_CNF& cnf);
