/*
 * Sends the caller's command byte as the whole APCM_UKE_CMD payload. The answer is taken through
 * DecodeFirstAnswerByte, which applies no upper bound, unlike the set-key, restart and coredump
 * decoders.
 */
#include "n3/apcm_uke_cmd.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

TOctetStream EncodeUkeCommand(uint8_t command) {
    TOctetStream payload;
    TWireWriter(payload).PutU8(command);
    return payload;
}

int DecodeUkeCommandConfirmation(TWireReader& in, tS_APCM_UKE_CMD_Result& result) {
    return DecodeFirstAnswerByte(in, result.result_code);
}

void Exec_APCM_UKE_CMD(uint8_t command, tS_APCM_UKE_CMD_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_UKE_CMD", result, [&] {
        ExecuteCommand(kApcmUkeCmdMessage, EncodeUkeCommand(command), result, DecodeUkeCommandConfirmation);
    });
}
