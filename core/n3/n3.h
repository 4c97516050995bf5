#pragma once

#include <cstddef>
#include <cstdint>

#include "n2/l2_layer.h"
#include "n2/log.h"
#include "n2/protocol_packet.h"
#include "n2/wire_reader.h"
#include "plcmgmt/types.h"

// What every management command shares: one request, one transaction on the
// station chosen by the last open call, and a result record whose head is a
// status and the adapter's error confirmation.

// The message a command sends.
struct TCommandMessage {
    const char* name;
    unsigned short requestMmtype;
    unsigned short etherType;  // kEtherTypeVendorMme, or kEtherTypeHomePlugAv for the standard messages

    constexpr unsigned short ConfirmationMmtype() const { return static_cast<unsigned short>(requestMmtype + 1); }
};

enum class TReplyKind {
    kNone,               // nothing valid within all attempts
    kErrorConfirmation,  // the adapter's error confirmation
    kConfirmation,       // the request's own confirmation
    kOther,              // some other message type
    kTooLong,            // the request needs more fragments than a message can have: nothing was sent
};

// Sends request (as built by the command) and classifies what came back. A
// request that cannot go out whole is refused at once, before anything is
// sent or waited for.
TReplyKind RunTransaction(const TCommandMessage& message, TTxPacket& request, TRxPacket& reply);

// How many frames the request goes out in once the layers below have added
// their identifier, padding, CRC and initialisation vector (under the
// current MMV_used).
size_t FragmentsForRequest(const TTxPacket& request);

// Head of every result record.
template <typename Result>
concept CommandResult = requires(Result result) {
    result.status;
    result.error;
};

// What a command makes of an answer of another message type.
enum class TOtherAnswer {
    kUnexpected,     // status 3
    kDecodeAsEmpty,  // decode runs on an empty payload, for a command whose
                     // decoder makes a result of its own from a malformed answer
};

// Runs one command: status 0 when nothing came, 2 with the error record for
// the adapter's error confirmation, 3 for another message type (or, by
// otherAnswer, what decode makes of an empty payload), 4 when the request was
// too long to send, and for the confirmation itself whatever decode returns
// (1, or 3 when the payload is short or inconsistent). decode reads the
// payload through the bounded reader and must leave the record holding
// nothing allocated when it returns 3. A null result is a contract
// violation.
template <CommandResult Result, typename Decode>
void ExecuteCommand(const TCommandMessage& message, const TOctetStream& payload, Result* result, Decode decode,
                    TOtherAnswer otherAnswer = TOtherAnswer::kUnexpected) {
    PLCMGMT_ASSERT(result != nullptr);
    TTxPacket request(message.requestMmtype, message.etherType, payload);
    TRxPacket reply;
    switch (RunTransaction(message, request, reply)) {
    case TReplyKind::kNone:
        result->status = PLCMGMT_STATUS_NO_CONFIRMATION;
        return;
    case TReplyKind::kErrorConfirmation:
        result->status = PLCMGMT_STATUS_ERROR_CNF;
        SetErrorCNFStruct(&result->error, reply);
        return;
    case TReplyKind::kOther:
        if (otherAnswer == TOtherAnswer::kDecodeAsEmpty) {
            TWireReader nothing(nullptr, 0);
            result->status = decode(nothing, *result);
        } else {
            result->status = PLCMGMT_STATUS_UNEXPECTED;
        }
        return;
    case TReplyKind::kTooLong:
        result->status = PLCMGMT_STATUS_REQUEST_TOO_LONG;
        return;
    case TReplyKind::kConfirmation: {
        TWireReader in(reply);
        result->status = decode(in, *result);
        return;
    }
    }
}

// The rule for the adapter's one-byte answers: exactly one byte, except that
// adapters speaking MMV 2 may send more, of which the first counts.
bool IsAcceptableOneByteAnswer(size_t payloadOctets);

// Appends n bytes of a caller's record field to a request payload.
void AppendBytes(TOctetStream& payload, const uint8_t* bytes, size_t n);
