#pragma once

#include "n2/octet_stream.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "n3/n3.h"
#include "plcmgmt/diagnostics.h"

inline constexpr TCommandMessage kApfwHdrCfgParamGetMessage{"APFW_HDR_CFG_PARAM_GET", 0xA078, kEtherTypeVendorMme};

// hdr_param, hdr_arg: 4 bytes each, little-endian.
TOctetStream EncodeHdrCfgParamGet(uint32_t hdrParam, uint32_t hdrArg);

// A 32-bit value, little-endian: exactly 4 bytes under MMV 1 (whose bodies
// carry their true length), at least 4 otherwise.
int DecodeHdrCfgParamGetConfirmation(TWireReader& in, tS_APFW_HDR_CFG_PARAM_GET_Result& result);
