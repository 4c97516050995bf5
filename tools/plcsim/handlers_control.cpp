// Control commands: restart, factory reset, power saving and the status table.
#include "byte_writer.h"
#include "handler.h"
#include "mmtypes.h"

namespace plcsim {

namespace {

// The one-byte result every confirmation in this file sends on success.
constexpr uint8_t kResultDone = 0;

void SilenceForRestart(TRequest& request) {
    // The multiply is done in 64 bits because nowUs is in microseconds and restartMs in
    // milliseconds; e.g. restartMs 2000 at nowUs 5,000,000 keeps the adapter silent until
    // 7,000,000.
    request.adapter.State().silentUntilUs = request.nowUs + uint64_t(request.adapter.Config().restartMs) * 1000;
}

// The confirmation leaves before the adapter goes quiet.
void ConfirmRestart(TRequest& request, TReply& reply) {
    reply.Confirm({kResultDone});
    SilenceForRestart(request);
}

void ConfirmFactoryReset(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    // The one-byte argument is checked only for presence and is never used; an empty payload is
    // refused.
    in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    // Settings are restored only after the payload has passed the check; the order is then the
    // same as in ConfirmRestart, confirmation first and silence after.
    request.adapter.RestoreFactorySettings();
    reply.Confirm({kResultDone});
    SilenceForRestart(request);
}

void ConfirmPowerSavingCommand(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    reply.Confirm({kResultDone});
}

void ConfirmStatus(TRequest& request, TReply& reply) {
    const std::vector<TStatusEntryConfig>& entries = request.adapter.Config().statusEntries;
    TBytes payload;
    TByteWriter out(payload);
    // The payload is a one-byte entry count followed by three bytes per entry; e.g. two entries
    // give 7 bytes.
    out.PutU8(static_cast<uint8_t>(entries.size()));
    for (const TStatusEntryConfig& entry : entries) {
        out.PutU8(entry.id);
        out.PutU8(entry.flagA);
        out.PutU8(entry.flagB);
    }
    reply.Confirm(std::move(payload));
}

}  // namespace

std::vector<THandlerRow> ControlHandlers() {
    return {
        {mmtype::APCM_STA_RESTART_REQ, "APCM_STA_RESTART", ConfirmRestart},
        {mmtype::APFW_FACTORY_RESET_REQ, "APFW_FACTORY_RESET", ConfirmFactoryReset},
        {mmtype::APFW_SET_PSS_CMD_REQ, "APFW_SET_PSS_CMD", ConfirmPowerSavingCommand},
        {mmtype::APFW_STA_GET_STATUS_REQ, "APFW_STA_GET_STATUS", ConfirmStatus},
    };
}

}  // namespace plcsim
