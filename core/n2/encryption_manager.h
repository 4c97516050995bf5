#pragma once

#include <cstdint>
#include <string>

#include "n2/export.h"
#include "n2/uncopyable.h"

namespace plcmgmt_crypt {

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
    void RunCipher(const unsigned char* iv, unsigned char* data, unsigned int len, bool encrypt) const;

    uint32_t m_IVCounter = 0;
    unsigned char m_IVKey[IV_KEY_SIZE];
    unsigned char m_MessageKey[MESSAGE_KEY_SIZE];
};

}  // namespace plcmgmt_crypt
