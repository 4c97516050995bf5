#include "chip_text.h"

#include <cstdio>

namespace plccli {

namespace {

// Newer chips carry the family 0x17F in bits 16-27 and the model in bits
// 0-11; older ones only a model byte.
constexpr uint32_t kNewFamily = 0x17F;

struct ModelRow {
    uint32_t model;
    const char* identifier;
};
constexpr ModelRow kNewFamilyModels[] = {{0x24E, "KRLN605"}, {0x24F, "KRLN603"}};
constexpr ModelRow kOldFamilyModels[] = {{3, "KRLN321"}, {6, "KRLN321"}};

template <size_t N>
std::string FindModel(const ModelRow (&rows)[N], uint32_t model) {
    for (const ModelRow& row : rows)
        if (row.model == model)
            return row.identifier;
    return "KRLN";
}

}  // namespace

std::string ChipIdentifier(uint32_t chipWord) {
    if (((chipWord >> 16) & 0xFFF) == kNewFamily)
        return FindModel(kNewFamilyModels, chipWord & 0xFFF);
    return FindModel(kOldFamilyModels, chipWord & 0xFF);
}

std::string FirmwareText(uint32_t firmwareWord) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d", static_cast<int>((firmwareWord >> 16) & 0xFF),
                  static_cast<int>((firmwareWord >> 8) & 0xFF), static_cast<int>(firmwareWord & 0xFF));
    return text;
}

bool IsKrln321(const std::string& chip) {
    return chip.compare(0, 7, "KRLN321") == 0;
}

tS_plcmgmt_QoS_ParameterSel QosParameterFor(const std::string& chip) {
    // Format 0 is the 1300-byte rule table, format 1 the 1000-byte one.
    return IsKrln321(chip) ? tS_plcmgmt_QoS_ParameterSel{0, 70} : tS_plcmgmt_QoS_ParameterSel{1, 105};
}

uint16_t StandbyParameterFor(const std::string& chip) {
    return IsKrln321(chip) ? 92 : 41;
}

}  // namespace plccli
