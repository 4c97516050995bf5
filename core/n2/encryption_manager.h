#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "n2/export.h"
#include "n2/uncopyable.h"

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;

namespace plcmgmt_crypt {

// n random bytes into out, for padding and other values that are no keys.
// OpenSSL's generator costs about as much per call as for kilobytes, so
// each thread draws a few kilobytes at a time and hands them out in order,
// each byte once; a forked child never hands out what its parent had drawn.
PLCMGMT_API void FillRandomBytes(unsigned char* out, size_t n);

// The key material of one device password: the AES-128 key of encrypted
// messages and the secret from which initialisation vectors are made.
class PLCMGMT_API TEncryptionManager : private Uncopyable {
public:
    // The message key is stretched from this fixed phrase (its 54 characters,
    // without the terminating zero), salted with the device access key.
    static constexpr char keymgr_primitive_pwd[] = "Ijpwb wxwdyh vfzoodxq fckvs yted rstbggeha cipher key.";
    static const unsigned char PRIMITIVE_KEY_PBKDF1_N_ITER = 100;
    static const unsigned char PLC_IV_SIZE = 16;
    static const unsigned char KEY_TYPE_BIT_SIZE = 3;
    static const unsigned int IV_KEY_SIZE = 32;
    static const unsigned int MESSAGE_KEY_SIZE = 16;
    static const unsigned int CIPHER_BLOCK_SIZE = 16;

    // Whether a manager can be made from dpw: its key input is limited in
    // length (see kMaxPbkdf1InputOctets).
    static bool IsPasswordUsable(const std::string& dpw);

    // dpw must be usable. legacy selects the derivation of older adapters.
    TEncryptionManager(std::string dpw, bool legacy);
    ~TEncryptionManager();

    // Writes the next PLC_IV_SIZE-byte initialisation vector. Vectors are
    // unpredictable to anyone without this manager's random secret and never
    // repeat within one manager. Not thread-safe: one sender uses it.
    void GenerateIV(unsigned char* iv);
    // AES-128-CBC with the message key, in place; len must be a multiple of
    // CIPHER_BLOCK_SIZE (no padding is added or removed). iv is not changed.
    // Safe to call from several threads at once.
    void AesEncrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const;
    void AesDecrypt(const unsigned char* iv, unsigned char* data, unsigned int len) const;

private:
    struct TCipherContextFree {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    struct TMacContextFree {
        void operator()(evp_mac_ctx_st* context) const;
    };
    // A cipher context keyed once for one direction, instead of a context
    // and a key schedule per frame. The sender encrypts and the receive
    // thread decrypts, each with its own context; the mutex covers callers
    // of the same direction.
    struct TKeyedCipher {
        std::mutex Mutex;
        std::unique_ptr<evp_cipher_ctx_st, TCipherContextFree> Context;
        // The context's CBC chain value: the last ciphertext block it handled.
        unsigned char Chain[CIPHER_BLOCK_SIZE];
    };

    static void KeyCipher(TKeyedCipher& cipher, const unsigned char* key, bool encrypt);
    static void RunCipher(TKeyedCipher& cipher, const unsigned char* iv, unsigned char* data, unsigned int len,
                          bool encrypt);

    uint32_t m_IVCounter = 0;
    // HMAC-SHA256 keyed once with the vector secret; each vector restarts it.
    std::unique_ptr<evp_mac_ctx_st, TMacContextFree> m_IVMac;
    mutable TKeyedCipher m_Encryptor;
    mutable TKeyedCipher m_Decryptor;
};

}  // namespace plcmgmt_crypt
