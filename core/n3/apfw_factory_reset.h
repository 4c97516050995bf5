#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

inline constexpr TCommandMessage kApfwFactoryResetMessage{"APFW_FACTORY_RESET", 0xA054, kEtherTypeVendorMme};

// The argument byte alone.
TOctetStream EncodeFactoryReset(uint8_t argument);
// The confirmation counts, whatever it carries.
int DecodeFactoryResetConfirmation(TWireReader& in, tS_APFW_FACTORY_RESET_Result& result);
