#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten. Returns 1,
// or 3 (nothing allocated) for a payload of 25 bytes or fewer, or one whose
// entry count or text length reaches past its end. The fields after the
// entries are read only as far as the payload holds them; the rest are 0.
int32_t DecodeStationInfo(TWireReader& in, tS_APSTA_INFO_CNF& cnf);
