/*
 * Calls the library's Exec_ functions for the adapter already addressed and checks each status
 * through CheckStatus, which leaves by CliFailure. The reads copy the confirmation records into
 * plain structs and JSON. After the copy, each read releases the confirmation's allocations with
 * the matching Free_ call. The write and the restart have nothing to free; instead they also check
 * the adapter's result code after the status.
 */
#include "station_reads.h"

#include "adapter_link.h"
#include "chip_text.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "text_values.h"

// The library leaves a result record without allocations whenever its status
// is not success, so the confirmations are freed only after a success.

namespace plccli {

StationInfo ReadStationInfo(const std::string& device) {
    tS_APSTA_INFO_Result result{};
    Exec_APSTA_INFO(&result);
    // The status must be checked before any field is read. On failure the record holds no
    // allocations, and leaving by exception skips the Free call.
    CheckStatus(result.status, result.error, device, "station information");
    const tS_APSTA_INFO_CNF& cnf = result.cnf;
    StationInfo info;
    info.chipWord = cnf.chip_id;
    info.firmwareWord = cnf.fw_version;
    if (cnf.text != nullptr)
        info.text.assign(cnf.text, cnf.text_length);
    info.infoWords = {cnf.info_word1, cnf.info_word2, cnf.info_word3, cnf.info_word4,
                      cnf.info_word5, cnf.info_word6, cnf.info_word7, cnf.info_word8};
    unsigned listed = 0;
    // The walk stops at whichever ends first, the linked list or num_entries. A count larger than
    // the list, or a list longer than the count, yields the shorter of the two.
    for (const tS_APSTA_INFO_ENTRY* entry = cnf.entries; entry != nullptr && listed < cnf.num_entries;
         entry = entry->next, ++listed)
        info.entries.emplace_back(entry->entry_id, entry->entry_value);
    info.infoBytes[0] = cnf.info_byte1;
    info.infoBytes[1] = cnf.info_byte2;
    // Freed only after every field has been copied into info, which owns its own strings and
    // vectors.
    Free_APSTA_INFO_CNF(&result.cnf);
    return info;
}

nlohmann::ordered_json StationInfoJson(const StationInfo& info) {
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    for (uint32_t word : info.infoWords)
        words.push_back(HexWord(word));
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& [id, value] : info.entries)
        entries.push_back({{"id", id}, {"value", value}});
    // ordered_json keeps these keys in this order in the --json output. info_bytes becomes an
    // array of two numbers.
    return {{"chip", ChipIdentifier(info.chipWord)},
            {"chip_id", HexWord(info.chipWord)},
            {"firmware", FirmwareText(info.firmwareWord)},
            {"text", info.text},
            {"info_words", words},
            {"entries", entries},
            {"info_bytes", {info.infoBytes[0], info.infoBytes[1]}}};
}

std::string ReadChipIdentifier(const std::string& device) {
    return ChipIdentifier(ReadStationInfo(device).chipWord);
}

std::vector<StationRate> ReadRates(const std::string& device) {
    const tS_APCM_NW_STATS_REQ request{};  // every station, no network filter
    tS_APCM_NW_STATS_Result result{};
    Exec_APCM_NW_STATS(request, &result);
    // A lost frame should not cost the whole table: one more try when
    // nothing came back at all.
    if (result.status == PLCMGMT_STATUS_NO_CONFIRMATION)
        Exec_APCM_NW_STATS(request, &result);
    CheckStatus(result.status, result.error, device, "network statistics");
    std::vector<StationRate> rates;
    unsigned listed = 0;
    // As in ReadStationInfo, the walk ends at the end of the list or after num_stations, whichever
    // comes first.
    for (const st_PHYRates* station = result.cnf.stations; station != nullptr && listed < result.cnf.num_stations;
         station = station->next, ++listed)
        rates.push_back({MacText(station->mac), station->tx_rate, station->rx_rate});
    Free_APCM_NW_STATS_CNF(&result.cnf);
    return rates;
}

ParameterValues ReadParameter(const std::string& device, uint16_t parameterId) {
    tS_APFW_GET_PARAM_Result result{};
    Exec_APFW_GET_PARAM(parameterId, &result);
    CheckStatus(result.status, result.error, device, "parameter " + std::to_string(parameterId) + " read");
    ParameterValues parameter;
    parameter.width = result.cnf.width;
    if (result.cnf.values != nullptr)
        parameter.values.assign(result.cnf.values, result.cnf.values + result.cnf.count);
    Free_APFW_GET_PARAM_CNF(&result.cnf);
    return parameter;
}

void WriteParameter(const std::string& device, uint16_t parameterId, unsigned width,
                    const std::vector<uint32_t>& values) {
    tS_APFW_SET_PARAM_Result result{};
    const uint16_t count = static_cast<uint16_t>(values.size());
    // Values for widths 1 and 2 are copied into arrays of that width, and the unsigned conversion
    // keeps only their low 8 or 16 bits. Width 3 and any other width pass the 32-bit values as
    // they are.
    if (width == 1) {
        const std::vector<uint8_t> narrow(values.begin(), values.end());
        Exec_APFW_SET_U8_PARAM({parameterId, width, count, narrow.data()}, &result);
    } else if (width == 2) {
        const std::vector<uint16_t> narrow(values.begin(), values.end());
        Exec_APFW_SET_U16_PARAM({parameterId, width, count, narrow.data()}, &result);
    } else if (width == 3) {
        Exec_APFW_SET_U24_PARAM({parameterId, width, count, values.data()}, &result);
    } else {
        Exec_APFW_SET_U32_PARAM({parameterId, width, count, values.data()}, &result);
    }
    // This status is tested before CheckStatus so it becomes a usage error with its own message
    // rather than a device failure.
    if (result.status == PLCMGMT_STATUS_REQUEST_TOO_LONG)
        throw CliFailure(ExitCode::kUsage, "parameter " + std::to_string(parameterId) + " write to " + device +
                                               ": the request is too long: " + std::to_string(values.size()) +
                                               " values of width " + std::to_string(width) +
                                               " would need more than 16 fragments; nothing was sent");
    CheckStatus(result.status, result.error, device, "parameter " + std::to_string(parameterId) + " write");
    // An exchange the adapter confirmed can still carry a refusal: any nonzero result code becomes
    // kRefused.
    if (result.result_code != 0)
        throw CliFailure(ExitCode::kRefused, device + " refused the values for parameter " +
                                                 std::to_string(parameterId) +
                                                 " (a write must keep the parameter's width and count)");
}

void RestartAdapter(const std::string& device) {
    tS_APCM_STA_RESTART_Result result{};
    Exec_APCM_STA_RESTART(&result);
    CheckStatus(result.status, result.error, device, "restart");
    // The nonzero code is quoted in the message, so a refusal can be told apart by its value.
    if (result.result_code != 0)
        throw CliFailure(ExitCode::kRefused, device + " refused to restart (result code " +
                                                 std::to_string(result.result_code) + ")");
}

}  // namespace plccli
