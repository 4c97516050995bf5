/*
 * Derives HomePlug AV keys with PBKDF1 over SHA-256, hashing through libcrypto's EVP_Digest.
 * Network and device passwords each hash with their own salt for 1000 rounds. The device access
 * key is hashed under a fixed pass phrase for 100 rounds to give the message key, and the network
 * key with no salt for 5 rounds gives the network identifier. Each 16-byte key keeps the first 16
 * digest bytes.
 */
#include "key_derivation.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace plcsim {

namespace {

// HomePlug AV salts; they differ in the last byte only.
constexpr uint8_t kDakSalt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x85};
constexpr uint8_t kNmkSalt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x86};
constexpr unsigned kPasswordIterations = 1000;
constexpr unsigned kMessageKeyIterations = 100;
constexpr unsigned kNidIterations = 5;

std::array<uint8_t, 32> Sha256(const uint8_t* data, size_t n) {
    std::array<uint8_t, 32> digest{};
    unsigned int digestOctets = 0;
    // A failing call or a digest of another length throws rather than returning a partial key.
    if (EVP_Digest(data, n, digest.data(), &digestOctets, EVP_sha256(), nullptr) != 1 || digestOctets != 32)
        throw std::runtime_error("SHA-256 failed in libcrypto");
    return digest;
}

TKey16 First16(const std::array<uint8_t, 32>& digest) {
    TKey16 key{};
    std::copy_n(digest.begin(), key.size(), key.begin());
    return key;
}

}  // namespace

std::array<uint8_t, 32> Pbkdf1Sha256(const uint8_t* password, size_t passwordOctets, const uint8_t* salt,
                                     size_t saltOctets, unsigned iterations, bool legacy) {
    std::vector<uint8_t> input(password, password + passwordOctets);
    input.insert(input.end(), salt, salt + saltOctets);
    // With legacy set, the combined input is cut at its first zero byte, so a zero inside the salt
    // or key drops everything after it. Input without a zero is unchanged.
    if (legacy)
        input.erase(std::find(input.begin(), input.end(), 0), input.end());
    std::array<uint8_t, 32> digest = Sha256(input.data(), input.size());
    // Iteration counts of 0 and 1 both leave the single first hash.
    for (unsigned i = 1; i < iterations; ++i)
        digest = Sha256(digest.data(), digest.size());
    return digest;
}

TKey16 DeriveNmk(std::string_view networkPassword) {
    return First16(Pbkdf1Sha256(reinterpret_cast<const uint8_t*>(networkPassword.data()), networkPassword.size(),
                                kNmkSalt, sizeof kNmkSalt, kPasswordIterations, false));
}

TKey16 DeriveDak(std::string_view devicePassword, bool legacy) {
    return First16(Pbkdf1Sha256(reinterpret_cast<const uint8_t*>(devicePassword.data()), devicePassword.size(),
                                kDakSalt, sizeof kDakSalt, kPasswordIterations, legacy));
}

TKey16 DeriveMessageKey(const TKey16& dak, bool legacy) {
    return First16(Pbkdf1Sha256(reinterpret_cast<const uint8_t*>(kMessageKeyPassPhrase.data()),
                                kMessageKeyPassPhrase.size(), dak.data(), dak.size(), kMessageKeyIterations, legacy));
}

TNid DeriveNid(const TKey16& nmk, uint8_t securityLevel) {
    const std::array<uint8_t, 32> digest = Pbkdf1Sha256(nmk.data(), nmk.size(), nullptr, 0, kNidIterations, false);
    TNid nid{};
    std::copy_n(digest.begin(), nid.size(), nid.begin());
    // Byte 6 keeps the digest byte's high nibble as its low nibble and takes the security level's
    // two low bits above it. Level 1 with digest byte 0xAB gives 0x10 | 0x0A = 0x1A.
    nid[6] = static_cast<uint8_t>(((securityLevel << 4) & 0x30) | (nid[6] >> 4));
    return nid;
}

}  // namespace plcsim
