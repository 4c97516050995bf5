/*
 * Sends one file to the adapter as a start request followed by numbered blocks. FwUpgradeStart
 * puts the kind's name in the data field of a start request, and FwSendBlockOfData puts up to one
 * block of bytes in a block request. Both pass their request to Handle_response, which runs
 * Exec_APFW_UPGRADE and returns true only when the answer decodes with the accepted code. In every
 * other case it fills the caller's error info and returns false.
 */
#include "upgrade/upgrade_transfer.h"

#include <cstring>
#include <iterator>

#include "c_records.h"
#include "n2/log.h"
#include "n3/apfw_upgrade.h"

namespace {

// The table is indexed by the upgrade kind value, so its order follows tE_UpgradeType from 0
// through kHighestUpgradeType. The static_assert below checks only the count.
constexpr const char* kUpgradeTypeNames[] = {
    "binimage",       "paramconfig00", "headerinfo00",    "microcode",        "ralinkcfg", "ralinkbin",
    "smallbinimage",  "tr069_binimage", "tr069_cfgimage", "tr069_sslcfg",     "tr069b_cfgimage",
    "tr069_sslcpecert", "raw",         "nullbinimage",
};
static_assert(std::size(kUpgradeTypeNames) == kHighestUpgradeType + 1);

}  // namespace

const char* UpgradeTypeName(int kind) {
    PLCMGMT_ASSERT(kind >= 0 && kind <= kHighestUpgradeType);
    return kUpgradeTypeNames[kind];
}

void SetUpgradeError(tS_UpgradeErrorInfo* error, int32_t code, const char* text) {
    error->code = code;
    CopyTextToField(error->text, text);
}

bool Handle_response(const tS_APFW_UPGRADE_REQ& req, tS_UpgradeErrorInfo* error, uint16_t blockNumber) {
    tS_APFW_UPGRADE_Result result{};
    Exec_APFW_UPGRADE(req, &result);
    // Failures of the transport get negative codes (-1 no confirmation, -2 error confirmation, -3
    // any other status), so they never collide with the adapter's own codes.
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
    // The adapter's code is stored first, so it survives even when its message is too long for
    // error->text and is left out.
    error->code = static_cast<int32_t>(result.cnf.code);
    // A message that does not fit the error text is left out rather than cut.
    if (result.cnf.message != nullptr && std::strlen(result.cnf.message) < sizeof error->text)
        SetUpgradeError(error, error->code, result.cnf.message);
    Free_APFW_UPGRADE_CNF(&result.cnf);
    return false;
}

bool FwUpgradeStart(const char* kindName, tS_UpgradeErrorInfo* error) {
    tS_APFW_UPGRADE_REQ req{};
    req.command = PLCMGMT_UPGRADE_COMMAND_START;
    const size_t nameOctets = std::strlen(kindName);
    // The name travels in the request's data field, so it must fit in one block. The longest name
    // in the table, "tr069_sslcpecert", has 16 characters.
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
    // Skipping memcpy when length is zero lets a caller pass a null block for an empty request.
    if (length != 0)
        std::memcpy(req.data, block, length);
    return Handle_response(req, error, blockNumber);
}
