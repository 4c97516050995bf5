#include "n3/apfw_sta_get_status.h"

#include <cstddef>

#include "interface_edge.h"

namespace {

constexpr size_t kMinAnswerOctets = 4;  // the count and one entry
constexpr size_t kMaxAnswerOctets = 7;  // the count and two entries
constexpr uint8_t kMaxEntries = 2;
constexpr size_t kEntryOctets = 3;  // id, flag a, flag b

bool IsFlagByte(uint8_t value) {
    return value == 0 || value == 1;
}

// Nothing of an earlier answer may show through a shorter one.
void ClearEntries(tS_APFW_STA_GET_STATUS_Result& result) {
    result.num_entries = 0;
    for (uint8_t i = 0; i < kMaxEntries; ++i) {
        result.entry_ids[i] = 0;
        result.flag_a[i] = 0;
        result.flag_b[i] = 0;
    }
}

}  // namespace

int DecodeStaGetStatusConfirmation(TWireReader& in, tS_APFW_STA_GET_STATUS_Result& result) {
    ClearEntries(result);
    const size_t length = in.Remaining();
    if (length < kMinAnswerOctets || (MMV_used != 2 && length > kMaxAnswerOctets))
        return PLCMGMT_STATUS_UNEXPECTED;
    result.num_entries = in.ReadU8();
    if (result.num_entries > kMaxEntries || size_t{result.num_entries} * kEntryOctets > in.Remaining()) {
        ClearEntries(result);
        return PLCMGMT_STATUS_UNEXPECTED;
    }
    // The adapter sends 0 for a set flag. A bad flag a leaves the rest of
    // the table unread; a bad flag b spoils only its own entry. Either way
    // the answer is refused, with the entries read so far left in the record.
    int status = PLCMGMT_STATUS_DECODED;
    for (uint8_t i = 0; i < result.num_entries; ++i) {
        result.entry_ids[i] = in.ReadU8();
        const uint8_t flagA = in.ReadU8();
        if (!IsFlagByte(flagA))
            return PLCMGMT_STATUS_UNEXPECTED;
        result.flag_a[i] = flagA == 0;
        const uint8_t flagB = in.ReadU8();
        if (!IsFlagByte(flagB)) {
            status = PLCMGMT_STATUS_UNEXPECTED;
            continue;
        }
        result.flag_b[i] = flagB == 0;
    }
    return status;
}

void Exec_APFW_STA_GET_STATUS(tS_APFW_STA_GET_STATUS_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_STA_GET_STATUS", result, [&] {
        ExecuteCommand(kApfwStaGetStatusMessage, TOctetStream(), result, DecodeStaGetStatusConfirmation);
    });
}
