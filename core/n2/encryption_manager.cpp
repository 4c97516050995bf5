#include "n2/encryption_manager.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>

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

EVP_MAC* HmacAlgorithm() {
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr)
        PLCMGMT_FATAL("HMAC is not available");
    return mac;
}

constexpr unsigned int kSha256Octets = 32;

void XorBlock(unsigned char* block, const unsigned char* other) {
    for (unsigned int i = 0; i < TEncryptionManager::CIPHER_BLOCK_SIZE; ++i)
        block[i] ^= other[i];
}

// Counts the forks of the process, in the child.
std::atomic<unsigned int> g_ForkCount{0};

void CountFork() {
    g_ForkCount.fetch_add(1, std::memory_order_relaxed);
}

struct TRandomPool {
    unsigned char Bytes[4096];
    size_t Used = sizeof Bytes;
    unsigned int ForkCount = 0;
};

}  // namespace

void FillRandomBytes(unsigned char* out, size_t n) {
    PLCMGMT_ASSERT(out != nullptr || n == 0);
    static const bool isForkCounted = pthread_atfork(nullptr, nullptr, &CountFork) == 0;
    thread_local TRandomPool pool;
    // A child starts with a copy of its parent's pool: both would hand out
    // the same bytes next.
    const unsigned int forkCount = g_ForkCount.load(std::memory_order_relaxed);
    if (!isForkCounted || pool.ForkCount != forkCount) {
        pool.Used = sizeof pool.Bytes;
        pool.ForkCount = forkCount;
    }
    while (n > 0) {
        if (pool.Used == sizeof pool.Bytes) {
            if (RAND_bytes(pool.Bytes, sizeof pool.Bytes) != 1)
                PLCMGMT_FATAL("RAND_bytes failed for %zu bytes", sizeof pool.Bytes);
            pool.Used = 0;
        }
        const size_t taken = std::min(n, sizeof pool.Bytes - pool.Used);
        std::memcpy(out, pool.Bytes + pool.Used, taken);
        pool.Used += taken;
        out += taken;
        n -= taken;
    }
}

void TEncryptionManager::TCipherContextFree::operator()(evp_cipher_ctx_st* context) const {
    EVP_CIPHER_CTX_free(context);
}

void TEncryptionManager::TMacContextFree::operator()(evp_mac_ctx_st* context) const {
    EVP_MAC_CTX_free(context);
}

bool TEncryptionManager::IsPasswordUsable(const std::string& dpw) {
    return dpw.size() <= kMaxKeyPasswordOctets;
}

TEncryptionManager::TEncryptionManager(std::string dpw, bool legacy) {
    const TScopedWipe wipePassword(dpw);
    PLCMGMT_ASSERT(IsPasswordUsable(dpw));
    // The vector secret must be unguessable: with it an observer could
    // predict every vector this manager will use.
    unsigned char ivKey[IV_KEY_SIZE];
    if (RAND_bytes(ivKey, sizeof ivKey) != 1)
        PLCMGMT_FATAL("RAND_bytes failed");
    m_IVMac.reset(EVP_MAC_CTX_new(HmacAlgorithm()));
    char digestName[] = "SHA256";
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                     OSSL_PARAM_construct_end()};
    if (m_IVMac == nullptr || EVP_MAC_init(m_IVMac.get(), ivKey, sizeof ivKey, parameters) != 1)
        PLCMGMT_FATAL("HMAC-SHA256 with a %u-byte key cannot be set up", IV_KEY_SIZE);
    OPENSSL_cleanse(ivKey, sizeof ivKey);

    unsigned char messageKey[MESSAGE_KEY_SIZE];
    unsigned char dak[DAK_SIZE];
    const auto* phrase = reinterpret_cast<const unsigned char*>(keymgr_primitive_pwd);
    if (legacy) {
        GenerateDAKLegacy(dpw, dak);
        KeymgrPbkdf1KeyLegacy(phrase, kPrimitivePasswordOctets, dak, DAK_SIZE, PRIMITIVE_KEY_PBKDF1_N_ITER,
                              messageKey, MESSAGE_KEY_SIZE);
    } else {
        GenerateDAK(dpw, dak);
        KeymgrPbkdf1Key(phrase, kPrimitivePasswordOctets, dak, DAK_SIZE, PRIMITIVE_KEY_PBKDF1_N_ITER, messageKey,
                        MESSAGE_KEY_SIZE);
    }
    OPENSSL_cleanse(dak, sizeof dak);
    KeyCipher(m_Encryptor, messageKey, true);
    KeyCipher(m_Decryptor, messageKey, false);
    OPENSSL_cleanse(messageKey, sizeof messageKey);
}

// Freeing the contexts wipes the key schedules and the HMAC key they hold.
TEncryptionManager::~TEncryptionManager() = default;

void TEncryptionManager::GenerateIV(unsigned char* iv) {
    PLCMGMT_ASSERT(iv != nullptr);
    // Unsigned arithmetic: after 2^32 vectors the counter wraps instead of
    // overflowing.
    const uint32_t input = m_IVCounter++ * kIVCounterMultiplier + kIVCounterOffset;
    const unsigned char message[4] = {static_cast<unsigned char>(input), static_cast<unsigned char>(input >> 8),
                                      static_cast<unsigned char>(input >> 16), static_cast<unsigned char>(input >> 24)};
    unsigned char mac[kSha256Octets];
    size_t macOctets = 0;
    // A null key restarts the HMAC with the key it already has.
    if (EVP_MAC_init(m_IVMac.get(), nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(m_IVMac.get(), message, sizeof message) != 1 ||
        EVP_MAC_final(m_IVMac.get(), mac, &macOctets, sizeof mac) != 1 || macOctets != kSha256Octets)
        PLCMGMT_FATAL("HMAC-SHA256 of the vector counter failed");
    std::memcpy(iv, mac, PLC_IV_SIZE);
    OPENSSL_cleanse(mac, sizeof mac);
}

void TEncryptionManager::AesEncrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const {
    RunCipher(m_Encryptor, iv, data, len, true);
}

void TEncryptionManager::AesDecrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const {
    RunCipher(m_Decryptor, iv, data, len, false);
}

void TEncryptionManager::KeyCipher(TKeyedCipher& cipher, const unsigned char* key, bool encrypt) {
    cipher.Context.reset(EVP_CIPHER_CTX_new());
    if (cipher.Context == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    std::memset(cipher.Chain, 0, sizeof cipher.Chain);
    // No padding: the L2 layer fills whole blocks itself.
    if (EVP_CipherInit_ex2(cipher.Context.get(), Aes128Cbc(), key, cipher.Chain, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher.Context.get(), 0) != 1)
        PLCMGMT_FATAL("AES-128-CBC %s cannot be set up", encrypt ? "encryption" : "decryption");
}

void TEncryptionManager::RunCipher(TKeyedCipher& cipher, const unsigned char* iv, unsigned char* data,
                                   unsigned int len, bool encrypt) {
    PLCMGMT_ASSERT(iv != nullptr && (data != nullptr || len == 0) && len % CIPHER_BLOCK_SIZE == 0);
    if (len == 0)
        return;
    std::lock_guard<std::mutex> lock(cipher.Mutex);
    // The context runs all messages of its direction as one CBC chain, so
    // it combines a message's first block with the chain value (the
    // previous message's last ciphertext block) where the message needs
    // its own vector. Adding both to that block (on the plaintext side:
    // before encrypting, after decrypting) swaps the one for the other.
    // Setting a new vector in the context would cost three times as much.
    unsigned char nextChain[CIPHER_BLOCK_SIZE];
    const unsigned char* lastBlock = data + len - CIPHER_BLOCK_SIZE;
    if (encrypt) {
        XorBlock(data, iv);
        XorBlock(data, cipher.Chain);
    } else {
        std::memcpy(nextChain, lastBlock, CIPHER_BLOCK_SIZE);
    }
    int updated = 0;
    if (EVP_CipherUpdate(cipher.Context.get(), data, &updated, data, static_cast<int>(len)) != 1 ||
        static_cast<unsigned int>(updated) != len)
        PLCMGMT_FATAL("AES-128-CBC %s of %u bytes failed", encrypt ? "encryption" : "decryption", len);
    if (encrypt) {
        std::memcpy(nextChain, lastBlock, CIPHER_BLOCK_SIZE);
    } else {
        XorBlock(data, cipher.Chain);
        XorBlock(data, iv);
    }
    std::memcpy(cipher.Chain, nextChain, CIPHER_BLOCK_SIZE);
}

}  // namespace plcmgmt_crypt
