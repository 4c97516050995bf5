#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/param_commands.h"

inline constexpr TCommandMessage kApfwGetParamMessage{"APFW_GET_PARAM", 0xA05C, kEtherTypeVendorMme};

// The parameter id, 2 bytes.
TOctetStream EncodeGetParam(uint16_t paramId);

// width (1), count (2), then count values of width bytes each. Status 3, with
// nothing allocated, when the answer is shorter than its width and count, or
// announces values of a width other than 1 to 4.
int DecodeGetParamConfirmation(TWireReader& in, tS_APFW_GET_PARAM_Result& result);
