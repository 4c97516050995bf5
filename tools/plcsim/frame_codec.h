#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_reader.h"

namespace plcsim {

inline constexpr uint16_t kEtherTypeVendor = 0x8912;
inline constexpr uint16_t kEtherTypeHomePlugAv = 0x88E1;
inline constexpr uint8_t kVendorOui[3] = {0x00, 0x1F, 0x84};
inline constexpr size_t kEthernetHeaderOctets = 14;
// Shorter frames are padded with zeros: the Ethernet minimum without FCS.
inline constexpr size_t kMinFrameOctets = 60;
// MMV, MMTYPE and the two-byte fragmentation field.
inline constexpr size_t kManagementHeaderOctets = 5;
inline constexpr size_t kOuiOctets = 3;

// One management frame from the host, split at the management header. The
// host writes the fragmentation field as FMSN first, fragment byte second.
struct TInboundFrame {
    TMac destination{};
    TMac source{};
    uint16_t etherType = 0;
    uint8_t mmv = 0;
    uint16_t mmtype = 0;
    uint8_t fmsn = 0;
    // Upper nibble: number of fragments - 1; lower nibble: fragment number.
    uint8_t fragmentByte = 0;
    // After the OUI (single frames and first fragments) or after the header.
    TBytes body;

    bool IsFragment() const { return fragmentByte != 0; }
    uint8_t FragmentNumber() const { return fragmentByte & 0x0F; }
    uint8_t LastFragmentNumber() const { return fragmentByte >> 4; }
};

enum class EFrameParse {
    OK,
    FOREIGN_ETHERTYPE,  // not a management frame: ignored silently
    TOO_SHORT,
    BAD_OUI,
};
const char* DescribeFrameParse(EFrameParse result);

EFrameParse ParseInboundFrame(const uint8_t* frame, size_t n, TInboundFrame& out);

// Fields of one frame the simulated adapter sends.
struct TOutboundHeader {
    TMac destination{};
    TMac source{};
    uint16_t etherType = kEtherTypeVendor;
    uint8_t mmv = 1;
    uint16_t mmtype = 0;
    // The host reads the fragment byte first and the FMSN second.
    uint8_t fragmentByte = 0;
    uint8_t fmsn = 0;
    // Vendor frames carry the OUI in single frames and first fragments; the
    // standard HomePlug AV messages under 0x88E1 carry none.
    bool withOui = true;
};

// Ethernet header, management header, optional OUI, body; zero-padded to 60.
TBytes BuildFrame(const TOutboundHeader& header, const TBytes& body);

}  // namespace plcsim
