#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value all
// ones, final inversion) over length bytes at data, which may be null when
// length is 0.
uint32_t Crc32(const unsigned char* data, size_t length);
