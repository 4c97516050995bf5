/*
 * Asks for one station's tone information by sending its 6-byte MAC address. The answer is decoded
 * as a tone count followed by the full fixed-size tone_data array.
 */
#include "n3/apfw_tr069_get_tone_info.h"

#include <algorithm>
#include <iterator>

#include "interface_edge.h"
#include "n2/wire_writer.h"

TOctetStream EncodeTr069GetToneInfo(const tS_MAC_ADDRESS& station) {
    TOctetStream payload;
    TWireWriter(payload).PutMac(station.octets);
    return payload;
}

int DecodeTr069GetToneInfoConfirmation(TWireReader& in, tS_APFW_TR069_GET_TONE_INFO_Result& result) {
    const uint16_t toneCount = in.ReadU16Le();
    // tone_data is always filled in full, so an answer shorter than the array is refused before
    // the record is touched.
    if (!in.Ok() || in.Remaining() < std::size(result.tone_data))
        return PLCMGMT_STATUS_UNEXPECTED;
    // A caller walks tone_count entries of tone_data: a count from the wire
    // never names more tones than the array holds.
    result.tone_count = static_cast<uint16_t>(std::min<size_t>(toneCount, std::size(result.tone_data)));
    // The whole array is read even when tone_count is smaller; a count of 2000, for example, is
    // stored as 1155.
    in.ReadBytes(result.tone_data, std::size(result.tone_data));
    return PLCMGMT_STATUS_DECODED;
}

void Exec_APFW_TR069_GET_TONE_INFO(tS_MAC_ADDRESS station, tS_APFW_TR069_GET_TONE_INFO_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_TR069_GET_TONE_INFO", result, [&] {
        ExecuteCommand(kApfwTr069GetToneInfoMessage, EncodeTr069GetToneInfo(station), result,
                       DecodeTr069GetToneInfoConfirmation);
    });
}
