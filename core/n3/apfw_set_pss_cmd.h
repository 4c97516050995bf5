#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

inline constexpr TCommandMessage kApfwSetPssCmdMessage{"APFW_SET_PSS_CMD", 0xA0AC, kEtherTypeVendorMme};

// The command byte alone.
TOctetStream EncodePowerSavingCommand(uint8_t command);
// The first byte of a non-empty answer, any value.
int DecodePowerSavingConfirmation(TWireReader& in, tS_APFW_SET_PSS_CMD_Result& result);
