#pragma once

#include <string>

#include "n2/export.h"
#include "n2/uncopyable.h"

struct evp_md_ctx_st;

// Reusable SHA-256 work context. The key-stretching loops hash a thousand
// times in a row; one context serves them all instead of one allocation per
// hash. A context is used by one thread at a time.
class PLCMGMT_API sha256_ctx : private Uncopyable {
public:
    sha256_ctx();
    ~sha256_ctx();
    evp_md_ctx_st* Get() const { return m_Context; }

private:
    evp_md_ctx_st* m_Context;
};

// Password plus salt may not exceed this many bytes: every key of the
// protocol is derived from at most a 64-character password and an 8-byte
// salt. Longer input is refused, not cut, so that no two passwords silently
// share a key.
inline constexpr unsigned int kMaxPbkdf1InputOctets = 72;
// The longest password the salted derivations take.
inline constexpr unsigned int kMaxKeyPasswordOctets = 64;

// Overwrites every byte text holds, its spare room included, and empties it.
// For copies of passwords that are about to be dropped: a moved-from or
// shortened string still holds the old bytes in its buffer.
void WipeSecret(std::string& text);

// Wipes a string when the scope ends, on every path out of it.
class TScopedWipe : private Uncopyable {
public:
    explicit TScopedWipe(std::string& text) : m_Text(text) {}
    ~TScopedWipe() { WipeSecret(m_Text); }

private:
    std::string& m_Text;
};

// SHA-256 of len bytes into 32 bytes at out. ctx may be null (a temporary
// context is used); out may overlap data.
PLCMGMT_API void KeymgrSha256(const unsigned char* data, unsigned int len, unsigned char* out, sha256_ctx* ctx);

// HMAC-SHA256 of msg under key (keys longer than 64 bytes are hashed first);
// the first outLen (at most 32) bytes of the result go to out.
PLCMGMT_API void KeymgrHmac(const unsigned char* key, unsigned int keyLen, const unsigned char* msg,
                            unsigned int msgLen, unsigned char* out, unsigned int outLen);

// PBKDF1 over SHA-256: T = SHA-256(pwd || salt), then iterations - 1 times
// T = SHA-256(T); out receives the first outLen (at most 32) bytes of T.
// Returns false and leaves out untouched when pwd and salt together exceed
// kMaxPbkdf1InputOctets.
PLCMGMT_API bool KeymgrPbkdf1Key(const unsigned char* pwd, unsigned int pwdLen, const unsigned char* salt,
                                 unsigned int saltLen, unsigned int iterations, unsigned char* out,
                                 unsigned int outLen);

// The derivation of older adapters: as KeymgrPbkdf1Key, except that the first
// hash covers pwd || salt only up to (not including) its first zero byte.
PLCMGMT_API bool KeymgrPbkdf1KeyLegacy(const unsigned char* pwd, unsigned int pwdLen, const unsigned char* salt,
                                       unsigned int saltLen, unsigned int iterations, unsigned char* out,
                                       unsigned int outLen);

namespace plcmgmt_crypt {

inline constexpr unsigned int NMK_SIZE = 16;
inline constexpr unsigned int DAK_SIZE = 16;
inline constexpr unsigned int NID_SIZE = 7;
// XXXX-XXXX-XXXX-XXXX
inline constexpr unsigned int DPW_TEXT_SIZE = 19;

// Each returns false, leaving its output untouched, when the text is longer
// than kMaxKeyPasswordOctets.

// 16-byte network membership key of a network password. The password must
// not be empty.
PLCMGMT_API bool GenerateNMK(std::string npw, unsigned char* nmk);
// 16-byte device access key of a device password.
PLCMGMT_API bool GenerateDAK(std::string dpw, unsigned char* dak);
PLCMGMT_API bool GenerateDAKLegacy(std::string dpw, unsigned char* dak);
// 7-byte network identifier of a 16-byte NMK; bits 4 and 5 of the last byte
// carry the security level.
PLCMGMT_API void GenerateNID(const unsigned char* nmk, unsigned char level, unsigned char* nid);
// Replaces dpw with the device password made from text: four groups of four
// capital letters joined by '-'.
PLCMGMT_API bool GenerateDPW(std::string text, std::string& dpw);

}  // namespace plcmgmt_crypt
