/*
 * Decodes the one-byte answer codes of the adapter's confirmations, setting the code only when
 * decoding succeeds.
 */
#include "n3/answer_code.h"

#include "n3/n3.h"

int DecodeAnswerCode(TWireReader& in, uint8_t highestCode, uint32_t& code) {
    // The length is judged before reading, so a payload of unacceptable length is rejected without
    // consuming a byte.
    if (!IsAcceptableOneByteAnswer(in.Remaining()))
        return PLCMGMT_STATUS_UNEXPECTED;
    const uint8_t answer = in.ReadU8();
    if (answer > highestCode)
        return PLCMGMT_STATUS_UNEXPECTED;
    code = answer;
    return PLCMGMT_STATUS_DECODED;
}

int DecodeFirstAnswerByte(TWireReader& in, uint8_t& code) {
    // An empty payload makes ReadU8 return 0 and fail the reader, so Ok() is what tells it apart
    // from a real zero byte.
    const uint8_t answer = in.ReadU8();
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    code = answer;
    return PLCMGMT_STATUS_DECODED;
}
