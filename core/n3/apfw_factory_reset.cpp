#include "n3/apfw_factory_reset.h"

#include "n3/answer_code.h"

TOctetStream EncodeFactoryReset(uint8_t argument) {
    TOctetStream payload;
    payload.push_back(static_cast<unsigned char>(argument));
    return payload;
}

int DecodeFactoryResetConfirmation(TWireReader&, tS_APFW_FACTORY_RESET_Result&) {
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_FACTORY_RESET(uint8_t argument, tS_APFW_FACTORY_RESET_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_FACTORY_RESET", result, [&] {
        ExecuteCommand(kApfwFactoryResetMessage, EncodeFactoryReset(argument), result, DecodeFactoryResetConfirmation);
    });
}
