/*
 * Encodes single-parameter writes of 8-, 16-, 24- and 32-bit values and sends them as
 * APFW_SET_PARAM. Each typed Exec_ entry point goes through SendSetParam, which runs
 * EncodeSetParam inside RunCommandBehindCInterface. The four overloads share EncodeValues, which
 * writes the common header with PutSetParamHeader and then each value at its C type's width. A
 * request that would not fit is never sent; its result gets PLCMGMT_STATUS_REQUEST_TOO_LONG
 * instead. The multiple-parameter write reuses the header writer and the confirmation decoder.
 */
#include "n3/apfw_set_param.h"

#include "n2/log.h"
#include "n3/answer_code.h"

namespace {

constexpr uint8_t kHighestSetParamCode = 1;

template <typename Request>
std::optional<TOctetStream> EncodeValues(const Request& req) {
    PLCMGMT_ASSERT(req.count != 0 && req.values != nullptr);
    // The width on the wire comes from the value type, not from req.width, so a 24-bit request
    // still sends 4 bytes per value.
    const size_t valueOctets = sizeof(*req.values);
    // The sum is done in size_t, so it cannot wrap. For example, 65,535 32-bit values need 5 +
    // 262,140 bytes and are refused.
    if (kSetParamHeaderOctets + size_t{req.count} * valueOctets > kMaxSetParamPayloadOctets) {
        PLCMGMT_TRACE("<APFW_SET_PARAM> %u values of %zu bytes exceed the %zu payload bytes of a message: not sent",
                      unsigned{req.count}, valueOctets, kMaxSetParamPayloadOctets);
        return std::nullopt;
    }
    TOctetStream payload;
    TWireWriter out(payload);
    PutSetParamHeader(out, {req.param_id, req.width, req.count});
    for (uint16_t i = 0; i < req.count; ++i)
        PutSetParamValue(out, req.values[i]);
    return payload;
}

// Runs one of the four forms behind the C interface.
template <typename Request>
void SendSetParam(const char* name, const Request& req, tS_APFW_SET_PARAM_Result* result) {
    // An encoding failure is reported through the result without any exchange with the adapter.
    RunCommandBehindCInterface(name, result, [&] {
        const std::optional<TOctetStream> payload = EncodeSetParam(req);
        if (payload)
            Exec_APFW_SET_PARAM(*payload, result);
        else
            result->status = PLCMGMT_STATUS_REQUEST_TOO_LONG;
    });
}

}  // namespace

void PutSetParamHeader(TWireWriter& out, const tS_APFW_SET_COMMON_PARAM_REQ& common) {
    out.PutU16Le(common.param_id);
    out.PutU8(static_cast<uint8_t>(common.width));
    out.PutU16Le(common.count);
}

// Gives a payload holding only the header, for callers that append the values themselves.
TOctetStream InitPayload(const tS_APFW_SET_COMMON_PARAM_REQ& common) {
    TOctetStream payload;
    TWireWriter out(payload);
    PutSetParamHeader(out, common);
    return payload;
}

std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U8_PARAM_REQ& req) {
    return EncodeValues(req);
}

std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U16_PARAM_REQ& req) {
    return EncodeValues(req);
}

std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U24_PARAM_REQ& req) {
    return EncodeValues(req);
}

std::optional<TOctetStream> EncodeSetParam(const tS_APFW_SET_U32_PARAM_REQ& req) {
    return EncodeValues(req);
}

int DecodeSetParamConfirmation(TWireReader& in, tS_APFW_SET_PARAM_Result& result) {
    return DecodeAnswerCode(in, kHighestSetParamCode, result.result_code);
}

void Exec_APFW_SET_PARAM(const TOctetStream& payload, tS_APFW_SET_PARAM_Result* result) {
    ExecuteCommand(kApfwSetParamMessage, payload, result, DecodeSetParamConfirmation);
}

void Exec_APFW_SET_U8_PARAM(tS_APFW_SET_U8_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result) {
    SendSetParam("Exec_APFW_SET_U8_PARAM", req, result);
}

void Exec_APFW_SET_U16_PARAM(tS_APFW_SET_U16_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result) {
    SendSetParam("Exec_APFW_SET_U16_PARAM", req, result);
}

void Exec_APFW_SET_U24_PARAM(tS_APFW_SET_U24_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result) {
    SendSetParam("Exec_APFW_SET_U24_PARAM", req, result);
}

void Exec_APFW_SET_U32_PARAM(tS_APFW_SET_U32_PARAM_REQ req, tS_APFW_SET_PARAM_Result* result) {
    SendSetParam("Exec_APFW_SET_U32_PARAM", req, result);
}
