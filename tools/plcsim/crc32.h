#pragma once

#include <cstddef>
#include <cstdint>

namespace plcsim {

// CRC-32 of IEEE 802.3: reflected polynomial 0xEDB88320, initial value all
// ones, final inversion. Protects the body of every encrypted message.
uint32_t Crc32(const uint8_t* data, size_t lengthOctets);

}  // namespace plcsim
