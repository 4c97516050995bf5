#include "n3/apfw_upgrade.h"

#include <cstdlib>
#include <cstring>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_writer.h"

namespace {

constexpr const char* kWrongFormat = "wrong format packet received from PLC device";
// Status, message length, code and block number come before the message.
constexpr size_t kConfirmationHeadOctets = 7;

// The message goes to a C caller, who returns it through Free_APFW_UPGRADE_CNF.
char* CopyMessage(const unsigned char* text, size_t lengthOctets) {
    return CopyCText(text, lengthOctets);
}

void SetWrongFormat(tS_APFW_UPGRADE_CNF& cnf) {
    cnf.code = kUpgradeMessageCode;
    cnf.message = CopyMessage(reinterpret_cast<const unsigned char*>(kWrongFormat), std::strlen(kWrongFormat));
}

}  // namespace

TOctetStream EncodeUpgradeRequest(const tS_APFW_UPGRADE_REQ& req) {
    PLCMGMT_ASSERT(req.length <= sizeof req.data);
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(req.first_byte);
    out.PutU16Be(req.length);
    // The adapter sees only the low 16 bits, and expects the block number
    // whenever they say 4.
    const auto command = static_cast<uint16_t>(req.command & 0xFFFF);
    out.PutU16Be(command);
    if (command == PLCMGMT_UPGRADE_COMMAND_BLOCK)
        out.PutU16Be(req.block_number);
    out.PutBytes(req.data, req.length);
    // At most 7 head bytes and 514 data bytes: always room.
    PLCMGMT_ASSERT(out.Ok());
    return payload;
}

int DecodeUpgradeConfirmation(TWireReader& in, tS_APFW_UPGRADE_Result& result) {
    tS_APFW_UPGRADE_CNF& cnf = result.cnf;
    cnf = tS_APFW_UPGRADE_CNF{};
    if (in.Remaining() < kConfirmationHeadOctets) {
        SetWrongFormat(cnf);
        return PLCMGMT_STATUS_DECODED;
    }
    cnf.upgrade_status = in.ReadU8();
    const uint16_t messageOctets = in.ReadU16Be();
    cnf.code = in.ReadU16Be();
    cnf.block_number = in.ReadU16Be();
    if (messageOctets == 0)
        return PLCMGMT_STATUS_DECODED;
    // A message longer than the answer would be read from beyond it: such an
    // answer is malformed.
    if (messageOctets > in.Remaining()) {
        SetWrongFormat(cnf);
        return PLCMGMT_STATUS_DECODED;
    }
    cnf.code = kUpgradeMessageCode;
    cnf.message = CopyMessage(in.Current(), messageOctets);
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_UPGRADE(tS_APFW_UPGRADE_REQ req, tS_APFW_UPGRADE_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_UPGRADE", result, [&] {
        // An answer of another message type is one in the wrong format: it
        // is decoded as an empty confirmation.
        ExecuteCommand(kApfwUpgradeMessage, EncodeUpgradeRequest(req), result, DecodeUpgradeConfirmation,
                       TOtherAnswer::kDecodeAsEmpty);
    });
}

void Free_APFW_UPGRADE_CNF(tS_APFW_UPGRADE_CNF* cnf) {
    if (cnf == nullptr)
        return;
    std::free(cnf->message);
    cnf->message = nullptr;
}
