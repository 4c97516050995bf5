/*
 * Sends APFW_SET_PSS_CMD with the caller's command byte as the whole payload. The first answer
 * byte, whatever its value, is stored as result_code.
 */
#include "n3/apfw_set_pss_cmd.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

TOctetStream EncodePowerSavingCommand(uint8_t command) {
    TOctetStream payload;
    TWireWriter(payload).PutU8(command);
    return payload;
}

int DecodePowerSavingConfirmation(TWireReader& in, tS_APFW_SET_PSS_CMD_Result& result) {
    return DecodeFirstAnswerByte(in, result.result_code);
}

void Exec_APFW_SET_PSS_CMD(uint8_t command, tS_APFW_SET_PSS_CMD_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_SET_PSS_CMD", result, [&] {
        ExecuteCommand(kApfwSetPssCmdMessage, EncodePowerSavingCommand(command), result,
                       DecodePowerSavingConfirmation);
    });
}
