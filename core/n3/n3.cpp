/*
 * Helpers shared by the management commands: sizing a request against the fragment limit, running
 * the transaction and sorting its reply, plus two payload utilities. RunTransaction calls
 * FragmentsForRequest first, so an over-long request is refused without being sent. Otherwise the
 * reply from ExecTransaction is classified by its message type.
 */
#include "n3/n3.h"

#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/plcmgmt_object.h"

size_t FragmentsForRequest(const TTxPacket& request) {
    // Framed as the L2 layer frames each attempt; the identifier's value
    // does not change the size.
    TTxPacket framed(request);
    // The version is set on a copy, which leaves the caller's request unchanged for the real send.
    framed.MMV(MMV_used);
    // So long a body needs far more fragments than a message can have, and
    // framing it could outgrow a packet.
    if (framed.size() >= TOctetStream::MAX_SIZE - TFragmentationLayer::ETH_BODY_LENGTH)
        return TFragmentationLayer::MAX_FRAGMENTS + 1;
    framed.Add_Header(static_cast<unsigned char>(0));
    TL2Layer* l2 = TL2Layer::GetInstance();
    if (TEncryptionLayer::IsEncryptedForm(framed))
        l2->CRCAndPadding(framed);
    else
        l2->Padding(framed);
    // The encryption overhead is added to the padded size, not applied, and the sum is turned into
    // a fragment count.
    return TFragmentationLayer::FragmentsNeeded(framed.size() + TEncryptionLayer::AddedOctets(framed));
}

TReplyKind RunTransaction(const TCommandMessage& message, TTxPacket& request, TRxPacket& reply) {
    PLCMGMT_TRACE("<%s> request mmtype: %.4x", message.name, message.requestMmtype);
    const size_t fragments = FragmentsForRequest(request);
    if (fragments > TFragmentationLayer::MAX_FRAGMENTS) {
        PLCMGMT_TRACE("<%s> a request of %u payload bytes needs %zu fragments, at most %zu can be sent: not sent",
                      message.name, request.size(), fragments, TFragmentationLayer::MAX_FRAGMENTS);
        return TReplyKind::kTooLong;
    }
    // A failed exchange and a reply without a message type both count as no answer.
    if (!ExecTransaction(request, reply) || !reply.HasMMTYPE())
        return TReplyKind::kNone;
    if (reply.MMTYPE() == kMmtypeErrorCnf)
        return TReplyKind::kErrorConfirmation;
    if (reply.MMTYPE() == message.ConfirmationMmtype())
        return TReplyKind::kConfirmation;
    return TReplyKind::kOther;
}

bool IsAcceptableOneByteAnswer(size_t payloadOctets) {
    // Under MMV 2 a payload of 3 bytes is accepted; under any other version only exactly 1 byte
    // is.
    return MMV_used == 2 ? payloadOctets >= 1 : payloadOctets == 1;
}

void AppendBytes(TOctetStream& payload, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        payload.push_back(static_cast<unsigned char>(bytes[i]));
}
