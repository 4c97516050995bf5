/*
 * Encodes the APFW_HDR_CFG_PARAM_GET request as two little-endian 32-bit words. It decodes a
 * single 32-bit value from the answer into the result.
 */
#include "n3/apfw_hdr_cfg_param_get.h"

#include "interface_edge.h"
#include "n2/wire_writer.h"

namespace {

constexpr size_t kValueOctets = 4;

}  // namespace

TOctetStream EncodeHdrCfgParamGet(uint32_t hdrParam, uint32_t hdrArg) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU32Le(hdrParam);
    out.PutU32Le(hdrArg);
    return payload;
}

int DecodeHdrCfgParamGetConfirmation(TWireReader& in, tS_APFW_HDR_CFG_PARAM_GET_Result& result) {
    // MMV_used decides how strict the length check is. Under version 1 a 5-byte answer is refused;
    // under any other version the bytes after the first four are ignored.
    if (MMV_used == 1 && in.Remaining() != kValueOctets)
        return PLCMGMT_STATUS_UNEXPECTED;
    const uint32_t value = in.ReadU32Le();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    // The value is written only after a successful read, so a short answer leaves result.value as
    // it was.
    result.value = value;
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_HDR_CFG_PARAM_GET(uint32_t hdr_param, uint32_t hdr_arg, tS_APFW_HDR_CFG_PARAM_GET_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_HDR_CFG_PARAM_GET", result, [&] {
        ExecuteCommand(kApfwHdrCfgParamGetMessage, EncodeHdrCfgParamGet(hdr_param, hdr_arg), result,
                       DecodeHdrCfgParamGetConfirmation);
    });
}
