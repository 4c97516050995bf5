/*
 * Two encoders build APCM_SET_KEY payloads that both start with the NMK. A mode byte after the key
 * then selects the layout: 0x00 is followed by the security level, and 0x01 by the network
 * identifier. Both Exec functions hand their payload to Handle_Reply inside
 * RunCommandBehindCInterface, each labelled with its own name. The answer is accepted as an answer
 * code of at most 2.
 */
#include "n3/apcm_set_key.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

namespace {

constexpr unsigned char kKeyModeDefaultNid = 0x00;
constexpr unsigned char kKeyModeNidAssoc = 0x01;
// Answers 0 (key taken) to 2; anything higher is not a set-key answer.
constexpr uint8_t kHighestSetKeyCode = 2;

}  // namespace

TOctetStream EncodeSetKeyUseDefaultNid(const tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutBytes(req.nmk, sizeof req.nmk);
    // The mode byte must directly follow the key; it is the only thing that tells the two requests
    // apart.
    out.PutU8(kKeyModeDefaultNid);
    out.PutU8(req.security_level);
    return payload;
}

TOctetStream EncodeSetKeyUseNidAssoc(const tS_APCM_SET_KEY_USE_NID_ASSOC_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutBytes(req.nmk, sizeof req.nmk);
    out.PutU8(kKeyModeNidAssoc);
    out.PutBytes(req.nid, sizeof req.nid);
    return payload;
}

int DecodeSetKeyConfirmation(TWireReader& in, tS_APCM_SET_KEY_Result& result) {
    // Passing 2 as the bound makes DecodeAnswerCode refuse any code above it.
    return DecodeAnswerCode(in, kHighestSetKeyCode, result.result_code);
}

void Handle_Reply(const TOctetStream& payload, tS_APCM_SET_KEY_Result* result) {
    ExecuteCommand(kApcmSetKeyMessage, payload, result, DecodeSetKeyConfirmation);
}

void Exec_APCM_SET_KEY_USE_DEFAULT_NID(tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ req, tS_APCM_SET_KEY_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_SET_KEY_USE_DEFAULT_NID", result,
                               [&] { Handle_Reply(EncodeSetKeyUseDefaultNid(req), result); });
}

void Exec_APCM_SET_KEY_USE_NID_ASSOC(tS_APCM_SET_KEY_USE_NID_ASSOC_REQ req, tS_APCM_SET_KEY_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_SET_KEY_USE_NID_ASSOC", result,
                               [&] { Handle_Reply(EncodeSetKeyUseNidAssoc(req), result); });
}
