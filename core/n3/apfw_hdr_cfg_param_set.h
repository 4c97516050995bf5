#pragma once

#include <optional>

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

inline constexpr TCommandMessage kApfwHdrCfgParamSetMessage{"APFW_HDR_CFG_PARAM_SET", 0xA07C, kEtherTypeVendorMme};

// hdr_param (4), count (4), then count bytes of bytes when use_bytes is
// set, else value (4); numbers little-endian. Nothing when use_bytes asks
// for more bytes than the request's array holds.
std::optional<TOctetStream> EncodeHdrCfgParamSet(const tS_APFW_HDR_CFG_PARAM_SET_REQ& req);

// The confirmation's type is the whole answer: always status 1.
int DecodeHdrCfgParamSetConfirmation(TWireReader& in, tS_APFW_HDR_CFG_PARAM_SET_Result& result);
