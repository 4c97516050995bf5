#include "n3/apfw_get_param.h"

#include <cstdlib>
#include <memory>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_writer.h"

namespace {

constexpr uint8_t kWidestValueOctets = 4;

uint32_t ReadValueLe(TWireReader& in, uint8_t widthOctets) {
    switch (widthOctets) {
    case 1:
        return in.ReadU8();
    case 2:
        return in.ReadU16Le();
    case 3:
        return in.ReadU24Le();
    default:
        return in.ReadU32Le();
    }
}

}  // namespace

TOctetStream EncodeGetParam(uint16_t paramId) {
    TOctetStream payload;
    TWireWriter(payload).PutU16Le(paramId);
    return payload;
}

int DecodeGetParamConfirmation(TWireReader& in, tS_APFW_GET_PARAM_Result& result) {
    result.cnf = tS_APFW_GET_PARAM_CNF{};
    tS_APFW_GET_PARAM_CNF cnf{};
    const uint8_t width = in.ReadU8();
    cnf.width = width;
    cnf.count = in.ReadU16Le();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    if (cnf.count != 0) {
        // Values need a size: values of width 0 (or of a width no adapter
        // uses) cannot be read, and neither can more values than the payload
        // holds; such an answer is refused whole rather than cut. Behind the
        // values an adapter speaking MMV 2 pads its answer: those bytes are
        // ignored.
        if (width == 0 || width > kWidestValueOctets || size_t{cnf.count} * width > in.Remaining())
            return PLCMGMT_STATUS_UNEXPECTED;
        // The array goes to a C caller, who returns it through Free_APFW_GET_PARAM_CNF.
        auto values = AllocateRecords<uint32_t>(cnf.count);
        for (uint16_t i = 0; i < cnf.count; ++i)
            values[i] = ReadValueLe(in, width);
        cnf.values = values.release();
    }
    result.cnf = cnf;
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_GET_PARAM(uint16_t param_id, tS_APFW_GET_PARAM_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_GET_PARAM", result, [&] {
        ExecuteCommand(kApfwGetParamMessage, EncodeGetParam(param_id), result, DecodeGetParamConfirmation);
    });
}

void Free_APFW_GET_PARAM_CNF(tS_APFW_GET_PARAM_CNF* cnf) {
    if (cnf == nullptr || cnf->count == 0 || cnf->values == nullptr)
        return;
    std::free(cnf->values);
    cnf->values = nullptr;
    cnf->count = 0;
}
