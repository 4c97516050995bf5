// What the station information says about an adapter's chip and firmware,
// and the parameters that depend on the chip.
#pragma once

#include <cstdint>
#include <string>

#include "plcmgmt.h"

namespace plccli {

// "KRLN605", "KRLN603", "KRLN321" or "KRLN" from the chip identification word.
std::string ChipIdentifier(uint32_t chipWord);
// "major.minor.build" from bits 23-16, 15-8 and 7-0 of the firmware word.
std::string FirmwareText(uint32_t firmwareWord);

// KRLN321 adapters keep their settings in other parameters than the rest of
// the family.
bool IsKrln321(const std::string& chip);
tS_plcmgmt_QoS_ParameterSel QosParameterFor(const std::string& chip);
uint16_t StandbyParameterFor(const std::string& chip);

}  // namespace plccli
