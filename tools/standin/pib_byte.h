// One byte of a parameter-block file, addressed by a hexadecimal offset:
// what setpib writes and getpib prints. Arguments come straight from the
// command line and the file may be anything, so every check is made before
// the file is touched, and a failure leaves it unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

// 1 to 8 hexadecimal digits, an optional "0x" in front; nullopt otherwise.
std::optional<uint32_t> ParseHexOffset(const std::string& text);

// A decimal number from 0 to 255 (1 to 3 digits); nullopt otherwise.
std::optional<uint8_t> ParseByteValue(const std::string& text);

// The byte at offset, or nullopt with the reason in error.
std::optional<uint8_t> ReadFileByte(const std::string& path, uint32_t offset, std::string& error);

// Writes value at offset of an existing file that reaches past offset; false
// with the reason in error, the file unchanged.
bool WriteFileByte(const std::string& path, uint32_t offset, uint8_t value, std::string& error);

}  // namespace standin
