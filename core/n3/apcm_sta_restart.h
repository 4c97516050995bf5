#pragma once

#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

// The request has no payload.
inline constexpr TCommandMessage kApcmStaRestartMessage{"APCM_STA_RESTART", 0xA020, kEtherTypeVendorMme};

// One byte, 0 or 1.
int DecodeStaRestartConfirmation(TWireReader& in, tS_APCM_STA_RESTART_Result& result);
