#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/key_commands.h"

inline constexpr TCommandMessage kApcmUkeCmdMessage{"APCM_UKE_CMD", 0xA08C, kEtherTypeVendorMme};

// The command byte alone.
TOctetStream EncodeUkeCommand(uint8_t command);
// The first byte of a non-empty answer, any value.
int DecodeUkeCommandConfirmation(TWireReader& in, tS_APCM_UKE_CMD_Result& result);
