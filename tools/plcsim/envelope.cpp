/*
 * Seals and opens the encrypted bodies of MMV-1 messages. Seal frames the id and payload with a
 * length, a CRC-32 and random padding, then encrypts the whole in place behind a random IV; Open
 * decrypts and reports the first check that fails. Both go through RunCipher, which reinitialises
 * the one EVP context the codec owns on every call.
 */
#include "envelope.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "byte_writer.h"
#include "crc32.h"

namespace plcsim {

namespace {

constexpr size_t kLengthOctets = 2;
constexpr size_t kCrcOctets = 4;
constexpr size_t kMinPaddingOctets = 16;
constexpr size_t kMaxPaddingOctets = 31;

}  // namespace

size_t EnvelopePaddingOctets(size_t bodyOctets) {
    // Padding rounds the framed length up to a whole block and adds one more block: body 11 gives
    // framed 17 and 16 + 32 - 17 = 31 bytes, body 25 gives 17, and a framed length already on a
    // block boundary gets exactly 16.
    const size_t framed = bodyOctets + kLengthOctets + kCrcOctets;
    if (framed % kCipherBlockOctets == 0)
        return kMinPaddingOctets;
    return framed / kCipherBlockOctets * kCipherBlockOctets + 2 * kCipherBlockOctets - framed;
}

const char* DescribeEnvelopeResult(EEnvelopeResult result) {
    switch (result) {
        case EEnvelopeResult::OK:
            return "ok";
        case EEnvelopeResult::BAD_SIZE:
            return "encrypted body is not an IV plus whole cipher blocks";
        case EEnvelopeResult::BAD_LENGTH:
            return "length field does not fit the decrypted body";
        case EEnvelopeResult::BAD_CRC:
            return "CRC mismatch under every accepted key";
        case EEnvelopeResult::BAD_PADDING:
            return "padding outside 16 to 31 bytes";
    }
    return "unknown";
}

TEnvelopeCodec::TEnvelopeCodec() {
    // Fetched once: an implicit fetch on every message costs more than the cipher.
    m_Cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    m_Context = EVP_CIPHER_CTX_new();
    if (m_Cipher == nullptr || m_Context == nullptr)
        throw std::runtime_error("AES-128-CBC is not available in libcrypto");
}

TEnvelopeCodec::~TEnvelopeCodec() {
    EVP_CIPHER_CTX_free(m_Context);
    EVP_CIPHER_free(m_Cipher);
}

bool TEnvelopeCodec::RunCipher(const TKey16& key, const uint8_t* iv, bool encrypt, uint8_t* data, size_t n) {
    if (EVP_CipherInit_ex2(m_Context, m_Cipher, key.data(), iv, encrypt ? 1 : 0, nullptr) != 1)
        return false;
    // Cipher padding stays off because the envelope supplies its own and the in-place buffer holds
    // exactly n bytes, so input and output lengths must match.
    EVP_CIPHER_CTX_set_padding(m_Context, 0);
    int produced = 0;
    int finalOctets = 0;
    if (EVP_CipherUpdate(m_Context, data, &produced, data, static_cast<int>(n)) != 1)
        return false;
    if (EVP_CipherFinal_ex(m_Context, data + produced, &finalOctets) != 1)
        return false;
    return static_cast<size_t>(produced + finalOctets) == n;
}

TBytes TEnvelopeCodec::Seal(const TKey16& key, uint8_t messageId, const TBytes& payload, std::mt19937_64& rng,
                            bool corruptCrc) {
    TBytes plain;
    TByteWriter writer(plain);
    const size_t bodyOctets = payload.size() + 1;
    writer.PutU16Le(static_cast<uint16_t>(bodyOctets));
    writer.PutU8(messageId);
    writer.PutBytes(payload);
    // The CRC covers message id and payload only, skipping the two length bytes; corruptCrc flips
    // its lowest bit.
    uint32_t crc = Crc32(plain.data() + kLengthOctets, bodyOctets);
    if (corruptCrc)
        crc ^= 0x00000001u;
    writer.PutU32Le(crc);
    const size_t padding = EnvelopePaddingOctets(bodyOctets);
    // Padding bytes are drawn before the IV, so a seeded run depends on this order of rng draws.
    for (size_t i = 0; i < padding; ++i)
        writer.PutU8(static_cast<uint8_t>(rng()));

    TBytes sealed;
    for (size_t i = 0; i < kIvOctets; ++i)
        sealed.push_back(static_cast<uint8_t>(rng()));
    if (!RunCipher(key, sealed.data(), true, plain.data(), plain.size()))
        throw std::runtime_error("AES-128-CBC encryption failed in libcrypto");
    sealed.insert(sealed.end(), plain.begin(), plain.end());
    return sealed;
}

EEnvelopeResult TEnvelopeCodec::Open(const TKey16& key, const uint8_t* data, size_t n, TOpenedEnvelope& out) {
    if (n < kIvOctets + kCipherBlockOctets || (n - kIvOctets) % kCipherBlockOctets != 0)
        return EEnvelopeResult::BAD_SIZE;
    TBytes plain(data + kIvOctets, data + n);
    // A decryption failure is also reported as BAD_SIZE, since no separate result exists for it.
    if (!RunCipher(key, data, false, plain.data(), plain.size()))
        return EEnvelopeResult::BAD_SIZE;

    TByteReader reader(plain);
    const size_t bodyOctets = reader.ReadU16Le();
    // A zero length is refused because the message id needs a byte, and the upper limit keeps the
    // CRC range below inside the plaintext.
    if (bodyOctets == 0 || bodyOctets + kLengthOctets + kCrcOctets > plain.size())
        return EEnvelopeResult::BAD_LENGTH;
    const uint32_t computed = Crc32(plain.data() + kLengthOctets, bodyOctets);
    const uint8_t messageId = reader.ReadU8();
    TBytes payload = reader.ReadBytes(bodyOctets - 1);
    const uint32_t received = reader.ReadU32Le();
    if (!reader.Ok())
        return EEnvelopeResult::BAD_LENGTH;
    // The CRC is checked before the padding, so a wrong key usually shows as BAD_LENGTH or BAD_CRC
    // rather than BAD_PADDING.
    if (computed != received)
        return EEnvelopeResult::BAD_CRC;
    const size_t padding = reader.Remaining();
    if (padding < kMinPaddingOctets || padding > kMaxPaddingOctets)
        return EEnvelopeResult::BAD_PADDING;
    out.messageId = messageId;
    out.payload = std::move(payload);
    return EEnvelopeResult::OK;
}

}  // namespace plcsim
