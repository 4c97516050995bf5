#include "n2/key_derivation.h"

#include <openssl/crypto.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "n2/log.h"

namespace {

constexpr unsigned int kSha256Octets = 32;
constexpr unsigned int kSaltOctets = 8;
static_assert(kMaxKeyPasswordOctets + kSaltOctets == kMaxPbkdf1InputOctets);

// Every key made from a password is stretched with 1000 hashes; the network
// identifier, which is sent in clear anyway, with 5.
constexpr unsigned int kPasswordKeyIterations = 1000;
constexpr unsigned int kNidIterations = 5;

// The HomePlug AV salts of the two standard keys differ only in their last
// byte; the device-password salt is our own.
constexpr unsigned char kDakSalt[kSaltOctets] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x85};
constexpr unsigned char kNmkSalt[kSaltOctets] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x86};
constexpr unsigned char kDpwSalt[kSaltOctets] = {0x3C, 0x91, 0x5E, 0x07, 0xD2, 0x48, 0xA6, 0x1B};

// The device password is written as four groups of four letters.
constexpr unsigned int kDpwGroupLetters = 4;
constexpr unsigned int kDpwLetters = 16;

const unsigned char* BytesOf(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Lengths beyond 32 bits stay beyond the input limit.
unsigned int LengthOf(const std::string& text) {
    return static_cast<unsigned int>(std::min<size_t>(text.size(), UINT32_MAX));
}

bool StretchKey(const unsigned char* pwd, unsigned int pwdLen, const unsigned char* salt, unsigned int saltLen,
                unsigned int iterations, unsigned char* out, unsigned int outLen, bool stopAtFirstZero) {
    PLCMGMT_ASSERT(out != nullptr && outLen <= kSha256Octets && iterations >= 1);
    PLCMGMT_ASSERT((pwd != nullptr || pwdLen == 0) && (salt != nullptr || saltLen == 0));
    if (pwdLen > kMaxPbkdf1InputOctets || saltLen > kMaxPbkdf1InputOctets - pwdLen) {
        PLCMGMT_TRACE("<%s> key input of %u bytes refused, the limit is %u\n", "KeymgrPbkdf1Key", pwdLen + saltLen,
                      kMaxPbkdf1InputOctets);
        return false;
    }

    std::array<unsigned char, kMaxPbkdf1InputOctets> input{};
    if (pwdLen > 0)
        std::memcpy(input.data(), pwd, pwdLen);
    if (saltLen > 0)
        std::memcpy(input.data() + pwdLen, salt, saltLen);
    const auto inputEnd = input.begin() + pwdLen + saltLen;
    const size_t hashedOctets =
        stopAtFirstZero ? std::find(input.begin(), inputEnd, 0) - input.begin() : inputEnd - input.begin();

    sha256_ctx context;
    unsigned char digest[kSha256Octets];
    KeymgrSha256(input.data(), static_cast<unsigned int>(hashedOctets), digest, &context);
    for (unsigned int i = 1; i < iterations; ++i)
        KeymgrSha256(digest, kSha256Octets, digest, &context);
    std::memcpy(out, digest, outLen);

    OPENSSL_cleanse(input.data(), input.size());
    OPENSSL_cleanse(digest, sizeof digest);
    return true;
}

// Looked up once: a lookup by name through the providers costs more than the
// HMAC of an initialisation vector. Kept for the process's life.
EVP_MAC* HmacAlgorithm() {
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        PLCMGMT_FATAL("HMAC is not available");
    return mac;
}

struct TMacContextFree {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

}  // namespace

void WipeSecret(std::string& text) {
    // The whole buffer, not only the current length: the characters of a
    // longer earlier value or of a moved-away string are still in it.
    OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

sha256_ctx::sha256_ctx() : m_Context(EVP_MD_CTX_new()) {
    if (m_Context == nullptr)
        PLCMGMT_FATAL("bad_alloc");
}

sha256_ctx::~sha256_ctx() {
    EVP_MD_CTX_free(m_Context);
}

void KeymgrSha256(const unsigned char* data, unsigned int len, unsigned char* out, sha256_ctx* ctx) {
    PLCMGMT_ASSERT(out != nullptr && (data != nullptr || len == 0));
    sha256_ctx temporary;
    EVP_MD_CTX* context = ctx != nullptr ? ctx->Get() : temporary.Get();
    unsigned int digestOctets = 0;
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1 || EVP_DigestUpdate(context, data, len) != 1 ||
        EVP_DigestFinal_ex(context, out, &digestOctets) != 1)
        PLCMGMT_FATAL("SHA-256 failed");
}

void KeymgrHmac(const unsigned char* key, unsigned int keyLen, const unsigned char* msg, unsigned int msgLen,
                unsigned char* out, unsigned int outLen) {
    PLCMGMT_ASSERT(out != nullptr && outLen <= kSha256Octets);
    PLCMGMT_ASSERT((key != nullptr || keyLen == 0) && (msg != nullptr || msgLen == 0));
    unsigned char mac[kSha256Octets];
    size_t macOctets = 0;
    // OpenSSL refuses a null key pointer even for an empty key.
    static const unsigned char kNoKey = 0;
    std::unique_ptr<EVP_MAC_CTX, TMacContextFree> context(EVP_MAC_CTX_new(HmacAlgorithm()));
    if (context == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    char digestName[] = "SHA256";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                     OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(context.get(), keyLen > 0 ? key : &kNoKey, keyLen, parameters) != 1 ||
        EVP_MAC_update(context.get(), msg, msgLen) != 1 ||
        EVP_MAC_final(context.get(), mac, &macOctets, sizeof mac) != 1 || macOctets != kSha256Octets)
        PLCMGMT_FATAL("HMAC-SHA256 failed");
    std::memcpy(out, mac, outLen);
    OPENSSL_cleanse(mac, sizeof mac);
}

bool KeymgrPbkdf1Key(const unsigned char* pwd, unsigned int pwdLen, const unsigned char* salt, unsigned int saltLen,
                     unsigned int iterations, unsigned char* out, unsigned int outLen) {
    return StretchKey(pwd, pwdLen, salt, saltLen, iterations, out, outLen, false);
}

bool KeymgrPbkdf1KeyLegacy(const unsigned char* pwd, unsigned int pwdLen, const unsigned char* salt,
                           unsigned int saltLen, unsigned int iterations, unsigned char* out, unsigned int outLen) {
    return StretchKey(pwd, pwdLen, salt, saltLen, iterations, out, outLen, true);
}

namespace plcmgmt_crypt {

bool GenerateNMK(std::string npw, unsigned char* nmk) {
    const TScopedWipe wipePassword(npw);
    PLCMGMT_ASSERT(!npw.empty());
    return KeymgrPbkdf1Key(BytesOf(npw), LengthOf(npw), kNmkSalt, kSaltOctets, kPasswordKeyIterations, nmk, NMK_SIZE);
}

bool GenerateDAK(std::string dpw, unsigned char* dak) {
    const TScopedWipe wipePassword(dpw);
    return KeymgrPbkdf1Key(BytesOf(dpw), LengthOf(dpw), kDakSalt, kSaltOctets, kPasswordKeyIterations, dak, DAK_SIZE);
}

bool GenerateDAKLegacy(std::string dpw, unsigned char* dak) {
    const TScopedWipe wipePassword(dpw);
    return KeymgrPbkdf1KeyLegacy(BytesOf(dpw), LengthOf(dpw), kDakSalt, kSaltOctets, kPasswordKeyIterations, dak,
                                 DAK_SIZE);
}

void GenerateNID(const unsigned char* nmk, unsigned char level, unsigned char* nid) {
    PLCMGMT_ASSERT(nmk != nullptr && nid != nullptr);
    KeymgrPbkdf1Key(nmk, NMK_SIZE, nullptr, 0, kNidIterations, nid, NID_SIZE);
    // The last byte keeps only the upper half of the derived byte, moved down;
    // the security level takes bits 4 and 5, bits 6 and 7 stay clear.
    unsigned char& last = nid[NID_SIZE - 1];
    last = static_cast<unsigned char>(((level << 4) & 0x30) | (last >> 4));
}

bool GenerateDPW(std::string text, std::string& dpw) {
    // Whoever knows the text knows the password made from it.
    const TScopedWipe wipeText(text);
    unsigned char derived[kDpwLetters];
    if (!KeymgrPbkdf1Key(BytesOf(text), LengthOf(text), kDpwSalt, kSaltOctets, kPasswordKeyIterations, derived,
                         kDpwLetters))
        return false;
    WipeSecret(dpw);
    dpw.reserve(DPW_TEXT_SIZE);
    for (unsigned int i = 0; i < kDpwLetters; ++i) {
        if (i > 0 && i % kDpwGroupLetters == 0)
            dpw.push_back('-');
        dpw.push_back(static_cast<char>('A' + derived[i] % 26));
    }
    OPENSSL_cleanse(derived, sizeof derived);
    return true;
}

}  // namespace plcmgmt_crypt
