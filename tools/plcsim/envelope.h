#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "byte_reader.h"
#include "key_derivation.h"

struct evp_cipher_st;
struct evp_cipher_ctx_st;

namespace plcsim {

// Body of an MMV-1 message under EtherType 0x8912: a 16-byte initialisation
// vector in clear, then AES-128-CBC (no cipher padding) over
//   length L (2, LE) | message id | payload | CRC-32 of id+payload (4, LE) | padding
// where L counts id and payload, and the 16 to 31 padding bytes make the
// ciphertext a multiple of 16 and at least 16 bytes longer than L + 6.
inline constexpr size_t kIvOctets = 16;
inline constexpr size_t kCipherBlockOctets = 16;

// Padding bytes after the CRC for `bodyOctets` bytes of message id plus payload.
size_t EnvelopePaddingOctets(size_t bodyOctets);

enum class EEnvelopeResult {
    OK,
    BAD_SIZE,     // not an IV plus a whole number of cipher blocks
    BAD_LENGTH,   // length field larger than the plaintext holds, or zero
    BAD_CRC,      // CRC mismatch: usually the wrong key
    BAD_PADDING,  // CRC right but padding outside 16..31 bytes
};
const char* DescribeEnvelopeResult(EEnvelopeResult result);

struct TOpenedEnvelope {
    uint8_t messageId = 0;
    TBytes payload;
};

// AES-128-CBC over EVP, one context reused for every message.
class TEnvelopeCodec {
public:
    TEnvelopeCodec();
    ~TEnvelopeCodec();
    TEnvelopeCodec(const TEnvelopeCodec&) = delete;
    TEnvelopeCodec& operator=(const TEnvelopeCodec&) = delete;

    // IV and ciphertext for the given id and payload. IV and padding bytes come
    // from rng; corruptCrc flips the CRC (fault injection).
    TBytes Seal(const TKey16& key, uint8_t messageId, const TBytes& payload, std::mt19937_64& rng,
                bool corruptCrc = false);
    // Decrypts and checks an envelope; out is filled only on OK.
    EEnvelopeResult Open(const TKey16& key, const uint8_t* data, size_t n, TOpenedEnvelope& out);

private:
    bool RunCipher(const TKey16& key, const uint8_t* iv, bool encrypt, uint8_t* data, size_t n);

    evp_cipher_st* m_Cipher = nullptr;
    evp_cipher_ctx_st* m_Context = nullptr;
};

}  // namespace plcsim
