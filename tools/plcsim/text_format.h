#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "byte_reader.h"

namespace plcsim {

inline constexpr TMac kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// "AA:BB:CC:DD:EE:FF", upper case, as the library prints addresses.
std::string FormatMac(const TMac& mac);
// Six two-digit hexadecimal groups joined by ':' or '-', either case.
std::optional<TMac> ParseMac(std::string_view text);

// Lower-case hexadecimal without separators.
std::string FormatHex(const uint8_t* data, size_t n);
inline std::string FormatHex(const TBytes& bytes) { return FormatHex(bytes.data(), bytes.size()); }
// Pairs of hexadecimal digits; blanks and ':' between pairs are allowed.
std::optional<TBytes> ParseHex(std::string_view text);

}  // namespace plcsim
