/*
 * Sends APFW_TR069_ENABLE_PLC with the caller's enable byte, unchanged, as a one-byte payload. The
 * confirmation's answer code, at most kHighestEnablePlcCode, goes into result_code.
 */
#include "n3/apfw_tr069_enable_plc.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

namespace {

constexpr uint8_t kHighestEnablePlcCode = 1;

}  // namespace

int DecodeTr069EnablePlcConfirmation(TWireReader& in, tS_APFW_TR069_ENABLE_PLC_Result& result) {
    return DecodeAnswerCode(in, kHighestEnablePlcCode, result.result_code);
}

void Exec_APFW_TR069_ENABLE_PLC(uint8_t enable, tS_APFW_TR069_ENABLE_PLC_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_TR069_ENABLE_PLC", result, [&] {
        TOctetStream payload;
        TWireWriter(payload).PutU8(enable);
        ExecuteCommand(kApfwTr069EnablePlcMessage, payload, result, DecodeTr069EnablePlcConfirmation);
    });
}
