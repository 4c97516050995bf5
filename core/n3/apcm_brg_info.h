#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten. mmv is
// the message version the request went out with: under version 2 the
// adapter's answer may carry padding, so its length is only required to hold
// the stations; under any other it must be exactly the stations' length.
// Returns 1 (also for an adapter that does not bridge: no list then), or 3,
// with nothing allocated, for an empty payload or a length that does not fit
// the station count.
int32_t DecodeBridgeInfo(TWireReader& in, unsigned char mmv, tS_APCM_BRG_INFO_CNF& cnf);
