#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sdram {

// A configuration block: eight 32-bit words, stored little-endian.
using ConfigBlock = std::array<uint32_t, 8>;

struct ConfigFile {
    const char* fileName;
    ConfigBlock block;
};

// The two files the adapters' boot loaders read, 16 MiB and 64 MiB parts.
extern const ConfigFile kSdram16Mb;
extern const ConfigFile kSdram64Mb;

// Complement of the XOR of every complete little-endian 32-bit word of the
// buffer, started from seed. Trailing bytes that do not fill a word are
// ignored.
uint32_t compute_value(const unsigned char* buffer, size_t lengthOctets, uint32_t seed);

// The 36 bytes of a file: the block followed by its checksum (seed 0).
std::array<unsigned char, 36> EncodeConfigFile(const ConfigBlock& block);

enum class WriteResult { kWritten, kNotCreated };

// Creates the file read-only (0444) in the current directory and writes the
// encoded block into it. An existing file, read-only from an earlier run,
// cannot be opened for writing and is left as it is: kNotCreated. Prints
// "writing <name>" before writing.
WriteResult WriteConfigFile(const ConfigFile& file);

}  // namespace sdram
