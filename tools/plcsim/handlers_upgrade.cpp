// Firmware upgrade: a start request naming the image kind, then numbered
// blocks. Unlike the rest of the payloads its fields are big-endian.
#include <string>

#include "byte_writer.h"
#include "handler.h"
#include "mmtypes.h"
#include "upgrade_images.h"

namespace plcsim {

namespace {

constexpr uint16_t kCommandStart = 2;
constexpr uint16_t kCommandBlock = 4;
constexpr size_t kMaxBlockOctets = 512;

// Answer codes; the host treats 3 as success and anything else as a failure
// that carries the message.
constexpr uint16_t kCodeAccepted = 3;
constexpr uint16_t kCodeUnknownKind = 6;
constexpr uint16_t kCodeNotStarted = 7;
constexpr uint16_t kCodeBadRequest = 8;

TBytes BuildUpgradeAnswer(uint16_t code, uint16_t blockNumber, const std::string& message) {
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(0);
    out.PutU16Be(static_cast<uint16_t>(message.size()));
    out.PutU16Be(code);
    out.PutU16Be(blockNumber);
    out.PutBytes(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    return payload;
}

void ConfirmUpgrade(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    in.ReadU8();  // first byte, always 0
    const uint16_t length = in.ReadU16Be();
    const uint16_t command = in.ReadU16Be();
    const uint16_t blockNumber = command == kCommandBlock ? in.ReadU16Be() : 0;
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    if (length > kMaxBlockOctets || length > in.Remaining() ||
        (command != kCommandStart && command != kCommandBlock))
        return reply.Confirm(BuildUpgradeAnswer(kCodeBadRequest, blockNumber, "malformed upgrade request"));
    const TBytes data = in.ReadBytes(length);

    TAdapterState& state = request.adapter.State();
    if (command == kCommandStart) {
        const std::string kind(data.begin(), data.end());
        if (!IsKnownImageKind(kind))
            return reply.Confirm(BuildUpgradeAnswer(kCodeUnknownKind, 0, "unknown image kind"));
        // The image received so far is complete once the next one starts.
        FinishUpgradeImage(request.adapter, request.settings, reply.Events());
        state.upgrade = TUpgradeSession{kind, {}};
        return reply.Confirm(BuildUpgradeAnswer(kCodeAccepted, 0, ""));
    }
    if (!state.upgrade)
        return reply.Confirm(BuildUpgradeAnswer(kCodeNotStarted, blockNumber, "no upgrade started"));
    // A retransmitted block replaces the copy received before.
    state.upgrade->blocks[blockNumber] = data;
    reply.Confirm(BuildUpgradeAnswer(kCodeAccepted, blockNumber, ""));
}

}  // namespace

std::vector<THandlerRow> UpgradeHandlers() {
    return {
        {mmtype::APFW_UPGRADE_REQ, "APFW_UPGRADE", ConfirmUpgrade},
    };
}

}  // namespace plcsim
