#include "n2/encryption_manager.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "n2/key_derivation.h"
#include "n2/log.h"

namespace plcmgmt_crypt {

namespace {

constexpr unsigned int kPrimitivePasswordOctets = sizeof TEncryptionManager::keymgr_primitive_pwd - 1;
static_assert(kPrimitivePasswordOctets == 54);
// The message key's input, the phrase salted with the DAK, must fit the
// stretching limit.
static_assert(kPrimitivePasswordOctets + DAK_SIZE <= kMaxPbkdf1InputOctets);

// The IV counter enters the HMAC as counter x 8 + 3, four bytes, low first.
constexpr unsigned int kIVCounterMultiplier = 8;
constexpr unsigned int kIVCounterOffset = 3;

// Looked up once, not by name through the providers at every frame (which
// costs about as much as the encryption itself). Kept for the process's life.
const EVP_CIPHER* Aes128Cbc() {
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    if (cipher == nullptr)
        PLCMGMT_FATAL("AES-128-CBC is not available");
    return cipher;
}

struct TCipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

bool TEncryptionManager::IsPasswordUsable(const std::string& dpw) {
    return dpw.size() <= kMaxKeyPasswordOctets;
}

TEncryptionManager::TEncryptionManager(std::string dpw, bool legacy) {
    const TScopedWipe wipePassword(dpw);
    PLCMGMT_ASSERT(IsPasswordUsable(dpw));
    // The vector secret must be unguessable: with it an observer could
    // predict every vector this manager will use.
    if (RAND_bytes(m_IVKey, sizeof m_IVKey) != 1)
        PLCMGMT_FATAL("RAND_bytes failed");

    unsigned char dak[DAK_SIZE];
    const auto* phrase = reinterpret_cast<const unsigned char*>(keymgr_primitive_pwd);
    if (legacy) {
        GenerateDAKLegacy(dpw, dak);
        KeymgrPbkdf1KeyLegacy(phrase, kPrimitivePasswordOctets, dak, DAK_SIZE, PRIMITIVE_KEY_PBKDF1_N_ITER,
                              m_MessageKey, MESSAGE_KEY_SIZE);
    } else {
        GenerateDAK(dpw, dak);
        KeymgrPbkdf1Key(phrase, kPrimitivePasswordOctets, dak, DAK_SIZE, PRIMITIVE_KEY_PBKDF1_N_ITER, m_MessageKey,
                        MESSAGE_KEY_SIZE);
    }
    OPENSSL_cleanse(dak, sizeof dak);
}

TEncryptionManager::~TEncryptionManager() {
    OPENSSL_cleanse(m_IVKey, sizeof m_IVKey);
    OPENSSL_cleanse(m_MessageKey, sizeof m_MessageKey);
}

void TEncryptionManager::GenerateIV(unsigned char* iv) {
    PLCMGMT_ASSERT(iv != nullptr);
    // Unsigned arithmetic: after 2^32 vectors the counter wraps instead of
    // overflowing.
    const uint32_t input = m_IVCounter++ * kIVCounterMultiplier + kIVCounterOffset;
    const unsigned char message[4] = {static_cast<unsigned char>(input), static_cast<unsigned char>(input >> 8),
                                      static_cast<unsigned char>(input >> 16), static_cast<unsigned char>(input >> 24)};
    KeymgrHmac(m_IVKey, sizeof m_IVKey, message, sizeof message, iv, PLC_IV_SIZE);
}

void TEncryptionManager::AesEncrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const {
    RunCipher(iv, data, len, true);
}

void TEncryptionManager::AesDecrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const {
    RunCipher(iv, data, len, false);
}

void TEncryptionManager::RunCipher(const unsigned char* iv, unsigned char* data, unsigned int len, bool encrypt) const {
    PLCMGMT_ASSERT(iv != nullptr && (data != nullptr || len == 0) && len % CIPHER_BLOCK_SIZE == 0);
    if (len == 0)
        return;
    // A context per call: the sender and the receive thread use the same
    // manager at the same time.
    std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree> context(EVP_CIPHER_CTX_new());
    if (context == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    int updated = 0;
    int finished = 0;
    if (EVP_CipherInit_ex2(context.get(), Aes128Cbc(), m_MessageKey, iv, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), data, &updated, data, static_cast<int>(len)) != 1 ||
        EVP_CipherFinal_ex(context.get(), data + updated, &finished) != 1 ||
        static_cast<unsigned int>(updated + finished) != len)
        PLCMGMT_FATAL("AES-128-CBC %s of %u bytes failed", encrypt ? "encryption" : "decryption", len);
}

}  // namespace plcmgmt_crypt
