#include "n3/n3.h"

#include "n2/plcmgmt_object.h"

TReplyKind RunTransaction(const TCommandMessage& message, TTxPacket& request, TRxPacket& reply) {
    PLCMGMT_TRACE("<%s> request mmtype: %.4x", message.name, message.requestMmtype);
    if (!ExecTransaction(request, reply) || !reply.HasMMTYPE())
        return TReplyKind::kNone;
    if (reply.MMTYPE() == kMmtypeErrorCnf)
        return TReplyKind::kErrorConfirmation;
    if (reply.MMTYPE() == message.ConfirmationMmtype())
        return TReplyKind::kConfirmation;
    return TReplyKind::kOther;
}

bool IsAcceptableOneByteAnswer(size_t payloadOctets) {
    return MMV_used == 2 ? payloadOctets >= 1 : payloadOctets == 1;
}

void AppendBytes(TOctetStream& payload, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        payload.push_back(static_cast<unsigned char>(bytes[i]));
}
