/*
 * Encodes APFW upgrade requests, runs each one as a single transaction, decodes the adapter's
 * confirmation, and maps the outcome onto the caller's error info. Exec_APFW_UPGRADE builds the
 * payload with EncodeUpgradeRequest, sends it through RunTransaction, and sets result->status from
 * the kind of reply. Confirmations and replies of any other type both go through
 * DecodeUpgradeConfirmation. A confirmation message is copied to the heap in cnf.message and is
 * released with Free_APFW_UPGRADE_CNF. FwUpgradeStart and FwSendBlockOfData fill a request and
 * hand it to Handle_response, which turns the status and code into true or an error.
 */
#include "upgrade_transfer.h"

#include <cstdlib>
#include <cstring>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/l2_layer.h"
#include "n2/log.h"

namespace {

constexpr const char* kUpgradeTypeNames[] = {
    "binimage",       "paramconfig00", "headerinfo00",    "microcode",        "ralinkcfg", "ralinkbin",
    "smallbinimage",  "tr069_binimage", "tr069_cfgimage", "tr069_sslcfg",     "tr069b_cfgimage",
    "tr069_sslcpecert", "raw",         "nullbinimage",
};
static_assert(std::size(kUpgradeTypeNames) == kHighestUpgradeType + 1);

constexpr const char* kWrongFormat = "wrong format packet received from PLC device";
// Status, message length, code and block number come before the message.
constexpr size_t kConfirmationHeadOctets = 7;

// Writes the most significant byte first, so 0x0104 is pushed as 0x01 and then 0x04.
void AppendU16Be(TOctetStream& payload, uint16_t value) {
    payload.push_back(static_cast<unsigned char>(value >> 8));
    payload.push_back(static_cast<unsigned char>(value & 0xFF));
}

// The message goes to a C caller, who returns it through Free_APFW_UPGRADE_CNF.
char* CopyMessage(const unsigned char* text, size_t lengthOctets) {
    return CopyCText(text, lengthOctets);
}

// A short, malformed or foreign answer is reported as a decoded confirmation carrying the message
// code and this text, rather than as a failure of the transport.
void SetWrongFormat(tS_APFW_UPGRADE_CNF& cnf) {
    cnf.code = kUpgradeMessageCode;
    cnf.message = CopyMessage(reinterpret_cast<const unsigned char*>(kWrongFormat), std::strlen(kWrongFormat));
}

}  // namespace

const char* UpgradeTypeName(int kind) {
    PLCMGMT_ASSERT(kind >= 0 && kind <= kHighestUpgradeType);
    return kUpgradeTypeNames[kind];
}

// The payload is the first byte, a 16-bit length and a 16-bit command, then a 16-bit block number
// for block commands only, then length data bytes. For example, block 3 with 2 bytes gives
// first_byte, 00 02, the command, 00 03 and then the two bytes.
TOctetStream EncodeUpgradeRequest(const tS_APFW_UPGRADE_REQ& req) {
    PLCMGMT_ASSERT(req.length <= sizeof req.data);
    TOctetStream payload;
    payload.push_back(static_cast<unsigned char>(req.first_byte));
    AppendU16Be(payload, req.length);
    // The adapter sees only the low 16 bits, and expects the block number
    // whenever they say 4.
    const auto command = static_cast<uint16_t>(req.command & 0xFFFF);
    AppendU16Be(payload, command);
    if (command == PLCMGMT_UPGRADE_COMMAND_BLOCK)
        AppendU16Be(payload, req.block_number);
    AppendBytes(payload, req.data, req.length);
    return payload;
}

int DecodeUpgradeConfirmation(TWireReader& in, tS_APFW_UPGRADE_Result& result) {
    tS_APFW_UPGRADE_CNF& cnf = result.cnf;
    // Resetting cnf first means that every early return leaves no stale code or message from an
    // earlier answer.
    cnf = tS_APFW_UPGRADE_CNF{};
    if (in.Remaining() < kConfirmationHeadOctets) {
        SetWrongFormat(cnf);
        return PLCMGMT_STATUS_DECODED;
    }
    // The fields are read in wire order, and the head check above guarantees that these seven
    // bytes exist.
    cnf.upgrade_status = in.ReadU8();
    const uint16_t messageOctets = in.ReadU16Be();
    cnf.code = in.ReadU16Be();
    cnf.block_number = in.ReadU16Be();
    // When there is no message, the adapter's code stands as the decoded result.
    if (messageOctets == 0)
        return PLCMGMT_STATUS_DECODED;
    // A message longer than the answer would be read from beyond it: such an
    // answer is malformed.
    if (messageOctets > in.Remaining()) {
        SetWrongFormat(cnf);
        return PLCMGMT_STATUS_DECODED;
    }
    // A message replaces the code read above with kUpgradeMessageCode, and exactly messageOctets
    // bytes from the current position are copied.
    cnf.code = kUpgradeMessageCode;
    cnf.message = CopyMessage(in.Current(), messageOctets);
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_UPGRADE(tS_APFW_UPGRADE_REQ req, tS_APFW_UPGRADE_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_UPGRADE", result, [&] {
        TTxPacket request(kApfwUpgradeMessage.requestMmtype, kApfwUpgradeMessage.etherType,
                          EncodeUpgradeRequest(req));
        TRxPacket reply;
        switch (RunTransaction(kApfwUpgradeMessage, request, reply)) {
        case TReplyKind::kNone:
            result->status = PLCMGMT_STATUS_NO_CONFIRMATION;
            return;
        case TReplyKind::kErrorConfirmation:
            result->status = PLCMGMT_STATUS_ERROR_CNF;
            SetErrorCNFStruct(&result->error, reply);
            return;
        case TReplyKind::kTooLong:
            // Handle_response has no case for this status, so it reports it with code -3.
            result->status = PLCMGMT_STATUS_REQUEST_TOO_LONG;
            return;
        case TReplyKind::kOther: {
            // Any other message type is an answer in the wrong format.
            TWireReader nothing(nullptr, 0);
            // An empty reader fails the head check, so this sets the wrong-format message.
            result->status = DecodeUpgradeConfirmation(nothing, *result);
            return;
        }
        case TReplyKind::kConfirmation: {
            TWireReader in(reply);
            result->status = DecodeUpgradeConfirmation(in, *result);
            return;
        }
        }
    });
}

// Clearing the pointer after freeing it means a second call on the same confirmation frees
// nothing.
void Free_APFW_UPGRADE_CNF(tS_APFW_UPGRADE_CNF* cnf) {
    if (cnf == nullptr)
        return;
    std::free(cnf->message);
    cnf->message = nullptr;
}

void SetUpgradeError(tS_UpgradeErrorInfo* error, int32_t code, const char* text) {
    error->code = code;
    CopyTextToField(error->text, text);
}

bool Handle_response(const tS_APFW_UPGRADE_REQ& req, tS_UpgradeErrorInfo* error, uint16_t blockNumber) {
    tS_APFW_UPGRADE_Result result{};
    Exec_APFW_UPGRADE(req, &result);
    switch (result.status) {
    case PLCMGMT_STATUS_DECODED:
        break;
    case PLCMGMT_STATUS_NO_CONFIRMATION:
        SetUpgradeError(error, -1, "Link is down");
        return false;
    case PLCMGMT_STATUS_ERROR_CNF:
        SetUpgradeError(error, -2, "APL2C_ERROR.CNF arrived");
        return false;
    default:
        SetUpgradeError(error, -3, "UNDEF ERROR arrived");
        return false;
    }
    if (result.cnf.code == kUpgradeAccepted)
        return true;
    PLCMGMT_TRACE("upgrade block %u refused with code %u", static_cast<unsigned>(blockNumber),
                  static_cast<unsigned>(result.cnf.code));
    // The code is set before the text, so it is kept even when the message is dropped. The check
    // strlen < sizeof leaves room for the terminating NUL.
    error->code = static_cast<int32_t>(result.cnf.code);
    // A message that does not fit the error text is left out rather than cut.
    if (result.cnf.message != nullptr && std::strlen(result.cnf.message) < sizeof error->text)
        SetUpgradeError(error, error->code, result.cnf.message);
    // The message is freed only after its text has been copied into error->text.
    Free_APFW_UPGRADE_CNF(&result.cnf);
    return false;
}

bool FwUpgradeStart(const char* kindName, tS_UpgradeErrorInfo* error) {
    tS_APFW_UPGRADE_REQ req{};
    req.command = PLCMGMT_UPGRADE_COMMAND_START;
    const size_t nameOctets = std::strlen(kindName);
    // The kind's name must fit in the data field of a single block.
    PLCMGMT_ASSERT(nameOctets <= PLCMGMT_UPGRADE_BLOCK_OCTETS);
    req.length = static_cast<uint16_t>(nameOctets);
    std::memcpy(req.data, kindName, nameOctets);
    return Handle_response(req, error, 0);
}

bool FwSendBlockOfData(const uint8_t* block, uint16_t blockNumber, uint16_t length, tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(length <= PLCMGMT_UPGRADE_BLOCK_OCTETS);
    tS_APFW_UPGRADE_REQ req{};
    req.command = PLCMGMT_UPGRADE_COMMAND_BLOCK;
    req.block_number = blockNumber;
    req.length = length;
    // Skipping memcpy for length zero allows block to be null for an empty final block.
    if (length != 0)
        std::memcpy(req.data, block, length);
    return Handle_response(req, error, blockNumber);
}
