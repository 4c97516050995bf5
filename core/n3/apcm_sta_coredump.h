#pragma once

#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// The request has no payload.
inline constexpr TCommandMessage kApcmStaCoredumpMessage{"APCM_STA_COREDUMP", 0xA0B4, kEtherTypeVendorMme};

// One byte, 0 or 1.
int DecodeStaCoredumpConfirmation(TWireReader& in, tS_APCM_STA_COREDUMP_Result& result);
