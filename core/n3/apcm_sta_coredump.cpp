/*
 * Runs APCM_STA_COREDUMP with an empty payload through RunCommandBehindCInterface and
 * ExecuteCommand. The answer is accepted only as a code of 0 or 1, checked by DecodeAnswerCode.
 */
#include "n3/apcm_sta_coredump.h"

#include "n3/answer_code.h"

namespace {

constexpr uint8_t kHighestCoredumpCode = 1;

}  // namespace

int DecodeStaCoredumpConfirmation(TWireReader& in, tS_APCM_STA_COREDUMP_Result& result) {
    return DecodeAnswerCode(in, kHighestCoredumpCode, result.result_code);
}

void Exec_APCM_STA_COREDUMP(tS_APCM_STA_COREDUMP_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_STA_COREDUMP", result, [&] {
        ExecuteCommand(kApcmStaCoredumpMessage, TOctetStream(), result, DecodeStaCoredumpConfirmation);
    });
}
