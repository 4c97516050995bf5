#pragma once

#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

// The request has no payload.
inline constexpr TCommandMessage kApfwStaGetStatusMessage{"APFW_STA_GET_STATUS", 0xA048, kEtherTypeVendorMme};

// The number of entries (1), then per entry its id and two flag bytes of 0
// or 1. 4 to 7 bytes (any length from 4 with MMV 2, which pads). Status 3
// when a flag byte is not 0 or 1, when the entries reach past the payload,
// or when there are more than the two the record holds.
int DecodeStaGetStatusConfirmation(TWireReader& in, tS_APFW_STA_GET_STATUS_Result& result);
