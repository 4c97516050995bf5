/*
 * Encodes the APFW_HDR_CFG_PARAM_SET request as the parameter id and count, followed either by
 * count bytes taken from req.bytes or by a 32-bit value. When no payload can be built, the command
 * is not run at all. The answer is accepted whatever it carries.
 */
#include "n3/apfw_hdr_cfg_param_set.h"

#include <iterator>

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_writer.h"

std::optional<TOctetStream> EncodeHdrCfgParamSet(const tS_APFW_HDR_CFG_PARAM_SET_REQ& req) {
    // count is a 32-bit field, but the bytes it counts come from a fixed
    // array: a larger count would send whatever lies behind the record.
    if (req.use_bytes != 0 && req.count > std::size(req.bytes)) {
        PLCMGMT_TRACE("<APFW_HDR_CFG_PARAM_SET> %u bytes asked for, at most %zu held: not sent",
                      static_cast<unsigned>(req.count), std::size(req.bytes));
        return std::nullopt;
    }
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU32Le(req.hdr_param);
    // The count is sent in both modes. With use_bytes set and a count of 3 the payload is 4 + 4 +
    // 3 = 11 bytes; without use_bytes it is always 12 bytes.
    out.PutU32Le(req.count);
    if (req.use_bytes != 0)
        out.PutBytes(req.bytes, req.count);
    else
        out.PutU32Le(req.value);
    return payload;
}

int DecodeHdrCfgParamSetConfirmation(TWireReader&, tS_APFW_HDR_CFG_PARAM_SET_Result&) {
    // No bytes are read, so even an empty answer counts as decoded.
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_HDR_CFG_PARAM_SET(tS_APFW_HDR_CFG_PARAM_SET_REQ req, tS_APFW_HDR_CFG_PARAM_SET_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_HDR_CFG_PARAM_SET", result, [&] {
        const std::optional<TOctetStream> payload = EncodeHdrCfgParamSet(req);
        // A refused request never reaches ExecuteCommand, and the reason is only traced.
        if (payload)
            ExecuteCommand(kApfwHdrCfgParamSetMessage, *payload, result, DecodeHdrCfgParamSetConfirmation);
    });
}
