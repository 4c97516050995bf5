#include "n3/apfw_get_debug.h"

#include <cstdlib>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_writer.h"

TOctetStream EncodeGetDebug(const tS_APFW_GET_DEBUG_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(req.debug_id);
    if (req.arg_length != 0) {
        out.PutU8(req.arg_length);
        out.PutBytes(req.args, req.arg_length);
    }
    return payload;
}

int DecodeGetDebugConfirmation(TWireReader& in, tS_APFW_GET_DEBUG_Result& result) {
    result.cnf = tS_APFW_GET_DEBUG_CNF{};
    const uint16_t dataLength = in.ReadU16Le();
    // An announced length beyond the answer is refused whole: the bytes
    // that did arrive cannot be told from the adapter's padding.
    if (!in.Ok() || dataLength > in.Remaining())
        return PLCMGMT_STATUS_UNEXPECTED;
    if (dataLength != 0) {
        // The block goes to a C caller, who returns it through Free_APFW_GET_DEBUG_CNF.
        uint8_t* data = AllocateRecords<uint8_t>(dataLength).release();
        in.ReadBytes(data, dataLength);
        result.cnf.data = data;
    }
    result.cnf.data_length = dataLength;
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_GET_DEBUG(tS_APFW_GET_DEBUG_REQ req, tS_APFW_GET_DEBUG_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_GET_DEBUG", result, [&] {
        ExecuteCommand(kApfwGetDebugMessage, EncodeGetDebug(req), result, DecodeGetDebugConfirmation);
    });
}

void Free_APFW_GET_DEBUG_CNF(tS_APFW_GET_DEBUG_CNF* cnf) {
    if (cnf == nullptr)
        return;
    if (cnf->data_length != 0 && cnf->data != nullptr)
        std::free(cnf->data);
    cnf->data = nullptr;
    cnf->data_length = 0;
}
