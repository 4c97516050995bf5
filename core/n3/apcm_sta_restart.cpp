/*
 * Runs APCM_STA_RESTART with an empty payload through RunCommandBehindCInterface and
 * ExecuteCommand. The answer is accepted only as a code of 0 or 1, checked by DecodeAnswerCode.
 */
#include "n3/apcm_sta_restart.h"

#include "n3/answer_code.h"

namespace {

constexpr uint8_t kHighestRestartCode = 1;

}  // namespace

int DecodeStaRestartConfirmation(TWireReader& in, tS_APCM_STA_RESTART_Result& result) {
    return DecodeAnswerCode(in, kHighestRestartCode, result.result_code);
}

void Exec_APCM_STA_RESTART(tS_APCM_STA_RESTART_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_STA_RESTART", result, [&] {
        ExecuteCommand(kApcmStaRestartMessage, TOctetStream(), result, DecodeStaRestartConfirmation);
    });
}
