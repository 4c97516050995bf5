#pragma once

#include <cstddef>
#include <cstdint>

#include "plcmgmt/qos.h"

// The stored QoS table: slots of 25 bytes, one rule each, 0xFF where empty.
// Two chip families keep it in two sizes and mark their rules differently.
struct TQoSTableLayout {
    size_t sizeOctets;
    size_t slots;
    uint8_t ruleMarker;  // slot byte 1
};

inline constexpr size_t kQoSSlotOctets = 25;

TQoSTableLayout QoSTableLayoutOf(const tS_plcmgmt_QoS_ParameterSel& sel);
