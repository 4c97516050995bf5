#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

// A generic query: the debug id selects what the adapter answers with.
inline constexpr TCommandMessage kApfwGetDebugMessage{"APFW_GET_DEBUG", 0xA060, kEtherTypeVendorMme};

// debug_id, then, when arg_length is not 0, arg_length and that many bytes
// of args.
TOctetStream EncodeGetDebug(const tS_APFW_GET_DEBUG_REQ& req);

// data_length (2), then data_length bytes. Status 3, with nothing
// allocated, for fewer than 2 bytes or fewer data bytes than announced.
int DecodeGetDebugConfirmation(TWireReader& in, tS_APFW_GET_DEBUG_Result& result);
