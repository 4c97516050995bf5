#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 (both tables null) when the payload is empty or a count reaches past
// its end.
int32_t DecodeDiscoverList(TWireReader& in, tS_CC_DISCOVER_LIST_CNF& cnf);
