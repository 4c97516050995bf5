#pragma once

#include <cstdint>

#include "n2/wire_reader.h"
#include "plcmgmt/info_commands.h"

// Decodes the confirmation payload into cnf, which is overwritten (the
// blocks of bands the adapter does not have are 0). Returns 1, or 3 for a
// payload too short for the fields its band capability announces.
int32_t DecodeStationCapabilities(TWireReader& in, tS_APCM_STA_CAP_CNF& cnf);
