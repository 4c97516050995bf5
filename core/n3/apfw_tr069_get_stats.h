#pragma once

#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// The request has no payload.
inline constexpr TCommandMessage kApfwTr069GetStatsMessage{"APFW_TR069_GET_STATS", 0xA094, kEtherTypeVendorMme};

// Twenty little-endian counters of 8 or 4 bytes, 140 bytes in all. Status 3,
// with the counters left alone, when fewer arrived.
int DecodeTr069GetStatsConfirmation(TWireReader& in, tS_APFW_TR069_GET_STATS_Result& result);
