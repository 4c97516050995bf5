#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plcsim {

using TKey16 = std::array<uint8_t, 16>;
using TNid = std::array<uint8_t, 7>;

// The pass phrase, hashed together with the device access key, that gives the
// AES key of encrypted management messages.
inline constexpr std::string_view kMessageKeyPassPhrase = "Ijpwb wxwdyh vfzoodxq fckvs yted rstbggeha cipher key.";
// Password known to every adapter besides its own; the management utility
// reads versions, rates and settings of any adapter with it.
inline constexpr std::string_view kDefaultDevicePassword = "WQEMTRAZKHBNUVYD";
// Password plus 8-byte salt must fit one 72-byte hash input.
inline constexpr size_t kMaxPasswordOctets = 64;

// PBKDF1 over SHA-256: T = SHA-256(password || salt), then iterations - 1 times
// T = SHA-256(T). The legacy form, kept by older adapters, hashes password ||
// salt only up to the first zero byte in the first round.
std::array<uint8_t, 32> Pbkdf1Sha256(const uint8_t* password, size_t passwordOctets, const uint8_t* salt,
                                     size_t saltOctets, unsigned iterations, bool legacy);

// HomePlug AV network membership key of a network password.
TKey16 DeriveNmk(std::string_view networkPassword);
// HomePlug AV device access key of a device password.
TKey16 DeriveDak(std::string_view devicePassword, bool legacy);
// AES-128 key of encrypted messages for an adapter with this access key.
TKey16 DeriveMessageKey(const TKey16& dak, bool legacy);
// Network identifier of an NMK: 54 derived bits, the security level in bits
// 4-5 of the last byte, bits 6-7 zero.
TNid DeriveNid(const TKey16& nmk, uint8_t securityLevel);

}  // namespace plcsim
