/*
 * Builds the APFW_SET_EVENT payload from the event's low byte, a count byte and that many bytes,
 * then sends it inside RunCommandBehindCInterface. The one-byte answer code goes into result_code.
 */
#include "n3/apfw_set_event.h"

#include "n2/wire_writer.h"
#include "n3/answer_code.h"

namespace {

// This is the largest answer code accepted, matching an answer of 0 or 1.
constexpr uint8_t kHighestSetEventCode = 1;

}  // namespace

TOctetStream EncodeSetEvent(const tS_APFW_SET_EVENT_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(req.event);
    out.PutU8(req.count);
    out.PutBytes(req.bytes, req.count);
    return payload;
}

int DecodeSetEventConfirmation(TWireReader& in, tS_APFW_SET_EVENT_Result& result) {
    return DecodeAnswerCode(in, kHighestSetEventCode, result.result_code);
}

void Exec_APFW_SET_EVENT(tS_APFW_SET_EVENT_REQ req, tS_APFW_SET_EVENT_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_SET_EVENT", result, [&] {
        ExecuteCommand(kApfwSetEventMessage, EncodeSetEvent(req), result, DecodeSetEventConfirmation);
    });
}
